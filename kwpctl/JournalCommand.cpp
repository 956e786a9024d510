#include "kwpctl/Commands.h"

#include "kwpctl/KwpctlTexts.h"

#include "export/ExportJournal.h"
#include "export/JournalKeys.h"
#include "export/ProtocolPrint.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace {
// The journal RUN names: a journal file's path, its name in the journal folder, or "last" for
// the newest run there.
QString journalPath(const QString &run, const QString &directory) {
    if (run == QLatin1String("last")) {
        const QList<JournalRun> newest = journalsIn(directory, 1);
        return newest.isEmpty() ? QString() : newest[0].path;
    }
    if (QFileInfo(run).isFile())
        return run;
    const QString inFolder = QDir(directory).filePath(run);
    return QFileInfo(inFolder).isFile() ? inFolder : QString();
}

// The protocol of one run as a PDF file of A4 pages, as the window prints it.
int writePdf(CommandContext &context, const QString &directory) {
    const QStringList arguments = context.options.positionalArguments();
    if (arguments.size() != 2)
        return context.failUsage(KwpctlTexts::pdfUsage());
    const QString path = journalPath(arguments[0], directory);
    if (path.isEmpty())
        return context.fail(KwpctlTexts::noJournal(arguments[0], directory));
    const JournalRun run = readJournal(path);
    if (run.state == JournalRun::State::Unreadable)
        return context.fail(KwpctlTexts::journalUnreadable(path, run.problem));
    if (const Result<void> written = writeProtocolPdf(run, arguments[1]); !written)
        return context.fail(written.failure().text);
    if (run.state != JournalRun::State::Ended)
        QTextStream(stderr) << KwpctlTexts::journalIncomplete(run.outcome()) << '\n';
    return Success;
}

// The recent export runs from their journals, one per line and oldest first: time, user,
// period, outcome, records the server took, the journal's file name, separated by tabs.
int listJournals(CommandContext &context) {
    const QString directory = ExportJournal::directoryOf(context.session);
    if (context.options.isSet(QStringLiteral("pdf")))
        return writePdf(context, directory);
    if (!context.options.positionalArguments().isEmpty())
        return context.failUsage(KwpctlTexts::journalNoArguments());
    int last = 10;
    if (context.options.isSet(QStringLiteral("last"))) {
        bool ok = false;
        last = context.options.value(QStringLiteral("last")).toInt(&ok);
        if (!ok || last < 1)
            return context.failUsage(KwpctlTexts::lastUsage());
    }
    QList<JournalRun> runs = journalsIn(directory, last);
    std::reverse(runs.begin(), runs.end());
    if (runs.isEmpty())
        QTextStream(stderr) << KwpctlTexts::noJournals(directory) << '\n';
    QTextStream out(stdout);
    for (const JournalRun &run : runs) {
        out << run.headValue(JournalKeys::begun()) << '\t' << run.user() << '\t'
            << run.headValue(JournalKeys::period()) << '\t' << run.outcome() << '\t'
            << run.recordsTaken() << '\t' << run.fileName() << '\n';
    }
    return Success;
}
} // namespace

Command journalCommand() {
    return {QStringLiteral("journal"),
            KwpctlTexts::journalSynopsis(),
            KwpctlTexts::journalSummary(),
            {{QStringLiteral("last"), KwpctlTexts::lastHelp(), QStringLiteral("N")},
             {QStringLiteral("pdf"), KwpctlTexts::pdfHelp()}},
            listJournals,
            QStringLiteral("pdf")};
}
