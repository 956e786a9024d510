#include "export/RepeatGuard.h"

#include "core/Session.h"
#include "export/ExportJournal.h"
#include "export/ExportTexts.h"

RepeatGuard::RepeatGuard(const Session &session, ExportJournal &journal,
                         std::function<bool(const QString &)> confirm)
    : session_(session)
    , journal_(journal)
    , confirm_(std::move(confirm)) {}

bool RepeatGuard::begin(const ExportSelection &selection, const QString &query, QString *error) {
    key_ = runKey(session_.gateway.logon, selection);
    QList<EarlierRun> noted;
    QString why;
    const bool asked =
        ServerRunRecord(session_.gateway.logon.connection.get()).ask(key_, noted, &why);
    const QList<EarlierRun> earlier =
        mergeEarlierRuns(earlierRunsInJournals(ExportJournal::directoryOf(session_), key_), noted);
    ExportSelection confirmed = selection;
    if (!earlier.isEmpty()) {
        QString question = describeEarlierRuns(key_, earlier);
        if (!asked)
            question += QLatin1Char(' ') + ExportTexts::repeatServerUnasked(why);
        if (!confirm_(question)) {
            error->clear();
            return false;
        }
        confirmed.repeatConfirmed = earlierRunsNote(earlier);
    }
    return journal_.begin(confirmed, query, error);
}

void RepeatGuard::lineTaken(const ReportRow &row) {
    journal_.lineTaken(row);
}

void RepeatGuard::lineUncertain(const ReportRow &row) {
    journal_.lineUncertain(row);
}

void RepeatGuard::end(const ExportEnd &end) {
    if (end.outcome != ExportOutcome::Completed) {
        journal_.end(end);
        return;
    }
    ExportEnd noted = end;
    noted.serverRecord = ServerRunRecord(session_.gateway.logon.connection.get())
                             .note(key_, end.recordsTaken(), journal_.begunText(),
                                   journal_.workstation(), session_.gateway.logon.UserName);
    journal_.end(noted);
}
