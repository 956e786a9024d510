/*
 * Stands in front of the journal as the export's report. begin derives the run key from the log-on
 * and selection, gathers earlier runs of that key from the journal folder and from the server's
 * run record, asks confirm_ when there are any, and only then opens the journal. Line reports pass
 * straight through. end notes a completed run on the server record before the journal closes,
 * using key_, so begin must have run first.
 */
#include "export/RepeatGuard.h"

#include "core/Session.h"
#include "export/ExportJournal.h"
#include "export/ExportTexts.h"

RepeatGuard::RepeatGuard(Session &session, ExportJournal &journal,
                         std::function<bool(const QString &)> confirm)
    : session_(session)
    , journal_(journal)
    , confirm_(std::move(confirm)) {}

Result<void> RepeatGuard::begin(const ExportSelection &selection, const QString &query) {
    key_ = runKey(session_.server().logon(), selection);
    // A server record that could not be asked is not fatal: valueOr({}) leaves the journals alone
    // to decide, and the failure is only mentioned when there are earlier runs to ask about.
    const Result<QList<EarlierRun>> noted = ServerRunRecord(session_.server()).ask(key_);
    const QList<EarlierRun> earlier = mergeEarlierRuns(
        earlierRunsInJournals(ExportJournal::directoryOf(session_), key_), noted.valueOr({}));
    ExportSelection confirmed = selection;
    if (!earlier.isEmpty()) {
        QString question = describeEarlierRuns(key_, earlier);
        if (!noted) {
            const Failure &why = noted.failure();
            question +=
                QLatin1Char(' ') + ExportTexts::repeatServerUnasked(
                                       (why.text + QLatin1Char(' ') + why.details).trimmed());
        }
        if (!confirm_(question))
            return Failure{};
        confirmed.repeatConfirmed = earlierRunsNote(earlier);
    }
    return journal_.begin(confirmed, query);
}

void RepeatGuard::lineTaken(const ReportRow &row) {
    journal_.lineTaken(row);
}

void RepeatGuard::lineUncertain(const ReportRow &row) {
    journal_.lineUncertain(row);
}

void RepeatGuard::end(const ExportEnd &end) {
    // Only a completed run is noted on the server, so stopped or failed runs never count as
    // earlier runs there.
    if (end.outcome != ExportOutcome::Completed) {
        journal_.end(end);
        return;
    }
    ExportEnd noted = end;
    noted.serverRecord = ServerRunRecord(session_.server())
                             .note(key_, end.recordsTaken(), journal_.begunText(),
                                   journal_.workstation(), session_.server().logon().UserName);
    journal_.end(noted);
}
