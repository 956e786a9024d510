#include "kwpctl/Commands.h"

#include "kwpctl/KwpctlTexts.h"

#include "core/Preview.h"
#include "export/PreviewTotals.h"

#include <QByteArray>
#include <QStringEncoder>
#include <QTextStream>

#include <cstdio>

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
    QTextStream(stderr) << sums.totals.totalRow().lines << KwpctlTexts::recordsRead() << '\n';
    return Success;
}

// UTF-8 lines to standard output in large writes.
class Utf8Out {
public:
    Utf8Out() { buffer_.reserve(flushAt + 4096); }
    ~Utf8Out() { flush(); }
    void writeLine(QStringView text) {
        const qsizetype at = buffer_.size();
        buffer_.resize(at + encoder_.requiredSpace(text.size()) + 1);
        char *end = encoder_.appendToBuffer(buffer_.data() + at, text);
        *end++ = '\n';
        buffer_.resize(end - buffer_.constData());
        if (buffer_.size() >= flushAt)
            flush();
    }
    void flush() {
        std::fwrite(buffer_.constData(), 1, size_t(buffer_.size()), stdout);
        buffer_.resize(0);
        std::fflush(stdout);
    }

private:
    static constexpr qsizetype flushAt = 1 << 16;
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    QByteArray buffer_;
};

// The rows the preview grid receives, one per line on standard output as they are read; the
// record count on standard error.
int preview(CommandContext &context) {
    QString keys;
    if (!context.openPayroll() || !context.clientKeys(keys))
        return Failed;
    if (context.options.isSet(QStringLiteral("totals")))
        return totals(context, keys);
    const Result<qint64> read = [&context, &keys] {
        Utf8Out out; // written out when it goes, before the count below
        return readPreviewRows(context.session.adocon().database(), context.session.sqltext(),
                               context.period(), keys,
                               [&out](QStringView row) { out.writeLine(row); });
    }();
    context.session.adocon().close();
    if (!context.told(read))
        return Failed;
    QTextStream(stderr) << *read << KwpctlTexts::recordsRead() << '\n';
    return Success;
}
} // namespace

Command previewCommand() {
    return {QStringLiteral("preview"),
            KwpctlTexts::previewSynopsis(),
            KwpctlTexts::previewSummary(),
            {CommonOptions::db(),
             CommonOptions::period(),
             CommonOptions::clients(),
             {QStringLiteral("totals"), KwpctlTexts::totalsHelp()}},
            preview};
}
