#include "kwpctl/Commands.h"

#include "kwpctl/KwpctlTexts.h"

#include "export/ExportJournal.h"
#include "export/ExportOrigin.h"
#include "export/ExportProgressView.h"
#include "export/ExportRun.h"
#include "export/ExportTexts.h"
#include "export/RepeatGuard.h"

#include <QDir>
#include <QTextStream>

namespace {
// Progress on standard error: a line now and then, and the last line reached.
class StderrProgress : public ExportProgressView {
public:
    void showWindow() override {}
    void hideWindow() override {}
    void setOkVisible(bool visible) override {
        if (visible && position_ > 0)
            report();
    }
    void setMeterBounds(int, int upper) override { upper_ = upper; }
    void setMeterPosition(int position) override {
        position_ = position;
        if (position == 1 || position % 1000 == 0)
            report();
    }

private:
    void report() const {
        QTextStream(stderr) << KwpctlTexts::exportProgress(position_, upper_) << '\n';
    }
    int upper_ = 0;
    int position_ = 0;
};

// The export run without a window. Exit code 0: completed (the number of records taken on
// standard output); 1: the server refused a record; 2: any other failure.
int exportLines(CommandContext &context) {
    if (!context.options.isSet(QStringLiteral("db")) ||
        !context.options.isSet(QStringLiteral("period")))
        return context.failUsage(KwpctlTexts::exportUsage());
    QString keys;
    if (!context.openPayroll() || !context.clientKeys(keys) || !context.logOn())
        return Failed;

    Session &session = context.session;
    const QString period = context.period();
    StderrProgress progress;
    ExportJournal journal(session);
    // An earlier run of the selection: sent again only with --again.
    const bool again = context.options.isSet(QStringLiteral("again"));
    RepeatGuard guard(session, journal, [&context, again](const QString &earlierRuns) {
        if (!again)
            context.messages.tell(earlierRuns + QLatin1Char(' ') + ExportTexts::repeatRefused());
        return again;
    });
    WindowlessOrigin origin({keys, period});
    ExportRun run(session, progress, origin, &guard);
    const ExportRun::Outcome outcome = run.run(ExportRun::countLines);
    session.server().ServerLogout();
    session.adocon().close();

    if (!journal.path().isEmpty())
        QTextStream(stderr) << KwpctlTexts::journalWritten(journal.path()) << '\n';
    if (!journal.writeError().isEmpty())
        context.messages.tell(journal.writeError());
    // Once anything may have gone to the server, standard output says how many records it
    // took for certain, and a second line with how many more may have been taken.
    const ExportEnd &end = run.lastEnd();
    if (outcome != ExportRun::Outcome::NotStarted) {
        QTextStream out(stdout);
        out << end.recordsTaken() << '\n';
        if (end.uncertain)
            out << KwpctlTexts::moreUncertain(end.recordsUncertain()) << '\n';
    }
    switch (outcome) {
    case ExportRun::Outcome::Completed:
        QTextStream(stderr) << KwpctlTexts::exportCompleted(run.takenText()) << '\n';
        return Success;
    case ExportRun::Outcome::Refused:
        return RefusedByServer;
    default:
        return Failed;
    }
}
} // namespace

Command exportCommand() {
    return {QStringLiteral("export"),
            KwpctlTexts::exportSynopsis(),
            KwpctlTexts::exportSummary(),
            {CommonOptions::db(),
             CommonOptions::period(),
             CommonOptions::clients(),
             CommonOptions::profile(),
             CommonOptions::company(),
             CommonOptions::branch(),
             {QStringLiteral("again"), KwpctlTexts::againHelp()}},
            exportLines};
}
