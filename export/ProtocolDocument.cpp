/*
 * Turns one journal run into the rich-text HTML of its protocol and builds the matching title.
 * protocolHtml puts together the title, a note for a run that did not end, the head fields, the
 * totals table with its grand total, the end fields, a signature line and the journal path. The
 * private helpers each render one table. Every value taken from the journal goes through escaped
 * before it enters the markup.
 */
#include "export/ProtocolDocument.h"

#include "export/ExportTexts.h"
#include "export/JournalKeys.h"

#include <QDir>

namespace {
QString escaped(const QString &text) {
    // Escapes first and only then turns line breaks into <br>, so the inserted tags are not
    // escaped themselves. A two-line message thus shows as two lines.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString fieldTable(const JournalRun::Fields &fields, const QStringList &skipped) {
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    for (const auto &[field, value] : fields) {
        // Fields named in skipped, and fields with an empty value, leave no row at all, so the
        // table lists only what the journal filled in.
        if (skipped.contains(field) || value.isEmpty())
            continue;
        // A hash in a narrower face, so that its 64 digits stay on one line.
        const QString shown = field.endsWith(QLatin1String("SHA-256"))
                                  ? QStringLiteral("<span style=\"font-family: Consolas, 'Courier "
                                                   "New', 'DejaVu Sans Mono', monospace; "
                                                   "font-size: 8pt\">%1</span>")
                                        .arg(escaped(value))
                                  : escaped(value);
        html += QStringLiteral("<tr><td valign=\"top\" width=\"26%\">%1</td><td>%2</td></tr>")
                    .arg(escaped(field), shown);
    }
    return html + QStringLiteral("</table>");
}

QString totalsRow(const TotalsRow &row, bool total) {
    const QString cell = QStringLiteral("<td>%1</td>");
    const QString number = QStringLiteral("<td align=\"right\">%1</td>");
    QString html = QStringLiteral("<tr>");
    // The grand total has no client or wage type, so its label spans both cells and the three
    // figures stay under their headings. Each figure is bold.
    if (total)
        html += QStringLiteral("<td colspan=\"2\"><b>%1</b></td>").arg(ExportTexts::grandTotal());
    else
        html += cell.arg(escaped(row.client)) + cell.arg(escaped(row.wageType));
    for (const QString &value : {row.lines, row.count, row.amount})
        html +=
            number.arg(total ? QStringLiteral("<b>%1</b>").arg(escaped(value)) : escaped(value));
    return html + QStringLiteral("</tr>");
}

QString totalsTable(const JournalRun &run) {
    // A run with neither rows nor a grand total gets one sentence instead of an empty table with
    // headings only.
    if (run.totals.isEmpty() && !run.grandTotal)
        return QStringLiteral("<p>%1</p>").arg(ExportTexts::protocolNoTotals());
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                                  "width=\"100%\" style=\"border-collapse: collapse\"><thead><tr>");
    // The sums take the room: they may have many digits.
    const int widths[] = {14, 14, 14, 26, 32};
    int column = 0;
    for (const QString &heading : ExportTexts::totalsHeadings())
        html +=
            QStringLiteral("<th width=\"%1%\">%2</th>").arg(widths[column++]).arg(escaped(heading));
    html += QStringLiteral("</tr></thead>");
    for (const TotalsRow &row : run.totals)
        html += totalsRow(row, false);
    if (run.grandTotal)
        html += totalsRow(*run.grandTotal, true);
    return html + QStringLiteral("</table>");
}
} // namespace

QString protocolTitle(const JournalRun &run) {
    const QString begun = run.headValue(JournalKeys::begun());
    // Without a readable journal or a start time there is nothing to date the title by, so the
    // file's name names it.
    if (run.state == JournalRun::State::Unreadable || begun.isEmpty())
        return ExportTexts::protocolTitle(run.fileName());
    return ExportTexts::protocolTitle(shownJournalTime(begun),
                                      run.headValue(JournalKeys::period()));
}

QString protocolHtml(const JournalRun &run) {
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                  "<body><h2>%1</h2>")
                       .arg(escaped(protocolTitle(run)));
    // Every state but Ended gets the note, an unreadable journal included. The note carries the
    // run's outcome text.
    if (run.state != JournalRun::State::Ended)
        html += QStringLiteral("<p><b>%1</b></p>")
                    .arg(escaped(ExportTexts::protocolIncomplete(run.outcome())));
    // An unreadable journal shows only the title, the note and the file path below.
    if (run.state != JournalRun::State::Unreadable) {
        html += QStringLiteral("<h3>%1</h3>").arg(ExportTexts::protocolHead());
        html += fieldTable(run.head, {JournalKeys::format()});
        html += QStringLiteral("<h3>%1</h3>").arg(ExportTexts::protocolTotals());
        html += totalsTable(run);
        html += QStringLiteral("<h3>%1</h3>").arg(ExportTexts::protocolEnd());
        html += run.end.isEmpty() ? QStringLiteral("<p>%1</p>").arg(ExportTexts::protocolNoEnd())
                                  : fieldTable(run.end, {});
        html += QStringLiteral("<p><br><br>%1</p>").arg(ExportTexts::protocolSignature());
    }
    html += QStringLiteral("<p><small>%1</small></p></body></html>")
                .arg(escaped(ExportTexts::protocolFile(QDir::toNativeSeparators(run.path))));
    return html;
}
