/*
 * Builds the export statement for the selection's period and clients, runs it on the payroll
 * database and adds every row to the totals. Any step that fails returns a result with ok false,
 * carrying the user's text and the technical text instead.
 */
#include "export/PreviewTotals.h"

#include "core/PayrollQuery.h"
#include "core/PayrollTexts.h"
#include "core/QueryFile.h"
#include "export/QueryRow.h"

namespace {
PreviewTotals failed(const QString &message, const QString &details) {
    PreviewTotals result;
    result.message = message;
    result.details = details;
    return result;
}
} // namespace

PreviewTotals computePreviewTotals(const QSqlDatabase &database, const QString &query,
                                   const ExportSelection &selection) {
    const Statement statement = substituteQuery(query, selection.period, selection.clientKeyList);
    if (!statement.ok)
        return failed(statement.failure.text, statement.failure.details);
    PayrollQuery rows(database);
    if (!rows.exec(statement.text))
        return failed(PayrollTexts::previewNotRead(), rows.error());
    if (rows.columnCount() != queryColumnCount)
        return failed(PayrollTexts::queryColumns(rows.columnCount(), queryColumnCount), QString());
    PreviewTotals result;
    // The row reads the query's current record by reference, so one object serves the whole loop
    // as next() moves on.
    const QueryRow row(rows);
    while (rows.next())
        result.totals.addRow(row);
    if (!rows.error().isEmpty())
        return failed(PayrollTexts::previewNotRead(), rows.error());
    result.ok = true;
    return result;
}
