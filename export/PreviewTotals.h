#pragma once

#include "export/ExportReport.h"
#include "export/ExportTotals.h"

#include <QSqlDatabase>
#include <QString>

// The control totals of what an export of the selection would send, read from the payroll
// database now and summed exactly as the journal sums the lines the server takes: the clerk
// holds them against the payroll system's wage-type journal before pressing "Export".
struct PreviewTotals {
    bool ok = false;
    QString message; // German, for the user, when !ok
    QString details; // technical text, when !ok
    ExportTotals totals;
};

// Runs the export statement of the query text for the selection and sums its rows.
PreviewTotals computePreviewTotals(const QSqlDatabase &database, const QString &query,
                                   const ExportSelection &selection);
