#include "kwpctl/Commands.h"

#include "core/ListGridModel.h"
#include "core/Preview.h"
#include "export/PreviewTotals.h"

#include <QTextStream>

namespace {
// The control totals the export of the selection would carry, as its journal writes them:
// the heading "Summen;...", one "Summe;..." per client and wage type, "Gesamt;;;...".
int totals(CommandContext &context, const QString &keys) {
    const PreviewTotals sums = computePreviewTotals(
        context.session.adocon().database(), context.session.sqltext(), {keys, context.period()});
    context.session.adocon().close();
    if (!sums.ok)
        return context.fail(sums.message, sums.details);
    QTextStream out(stdout);
    out << journalLine(totalsHeading()) << '\n';
    for (const TotalsRow &row : sums.totals.rows())
        out << journalLine(totalsFields(QStringLiteral("Summe"), row)) << '\n';
    out << journalLine(totalsFields(QStringLiteral("Gesamt"), sums.totals.totalRow())) << '\n';
    out.flush();
    QTextStream(stderr) << sums.totals.totalRow().lines << " Datensätze\n";
    return Success;
}

// The rows the preview grid receives, one per line on standard output; the record count on
// standard error.
int preview(CommandContext &context) {
    QString keys;
    if (!context.openPayroll() || !context.clientKeys(keys))
        return Failure;
    if (context.options.isSet(QStringLiteral("totals")))
        return totals(context, keys);
    ListGridModel list1;
    const FillOutcome filled = FillList(context.session, list1, context.period(), keys);
    context.session.adocon().close();
    if (!filled.ok)
        return context.fail(filled.message, filled.details);
    QTextStream out(stdout);
    for (int row = 0; row < list1.rows(); ++row)
        out << list1.rowText(row) << '\n';
    out.flush();
    QTextStream(stderr) << filled.records << " Datensätze\n";
    return Success;
}
} // namespace

Command previewCommand() {
    return {QStringLiteral("preview"),
            QStringLiteral("[--db DB] [--period P] [--clients 3,999] [--totals]"),
            QStringLiteral("Zeigt die Zeilen der Vorschau, wie das Hauptfenster sie füllt"),
            {CommonOptions::db(),
             CommonOptions::period(),
             CommonOptions::clients(),
             {QStringLiteral("totals"),
              QStringLiteral("Statt der Zeilen ihre Kontrollsummen je Mandant und Lohnart, wie "
                             "das Exportjournal sie schreibt.")}},
            preview};
}
