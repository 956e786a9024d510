/*
 * Finds earlier export runs that may already have put records on the ERP server for the same
 * server, company, branch and period, with at least one client in common. Runs come from local
 * journals and, when the server keeps one, from the server's own run record. mergeEarlierRuns
 * joins the two lists. describeEarlierRuns turns the result into a warning, and earlierRunsNote
 * into a single note text.
 */
#include "export/EarlierRuns.h"

#include "export/ExportTexts.h"
#include "export/JournalFile.h"
#include "export/JournalKeys.h"
#include "export/RunServer.h"
#include "gateway/ErpServer.h"
#include "gateway/LogonRecord.h"

#include <QDateTime>

#include <algorithm>

namespace {
// At most this many runs are described; the rest are only counted.
constexpr int listedRuns = 5;

// A single client in common is enough.
bool overlap(const QStringList &a, const QStringList &b) {
    return std::any_of(a.begin(), a.end(),
                       [&b](const QString &client) { return b.contains(client); });
}

// Describes a run as completed, as ended without a record count (an unended journal), or as
// stopped with its count. A note is added for uncertain records, and another when the run has no
// journal and so came from the server record.
QString whatItLeft(const EarlierRun &run) {
    QString what;
    if (run.completed)
        what = ExportTexts::repeatCompleted(run.recordsTaken);
    else if (run.recordsTaken.isEmpty())
        what = ExportTexts::repeatUnended();
    else
        what = ExportTexts::repeatStopped(run.outcome, run.recordsTaken);
    if (!run.uncertain.isEmpty())
        what += ExportTexts::repeatUncertain(run.uncertain);
    if (run.journal.isEmpty())
        what += ExportTexts::repeatServerNote();
    return what;
}
} // namespace

// Splits on commas, trims, and drops empty pieces, then drops the last key when there is more than
// one. For example, "3, 5,1000" gives 3 and 5, while "1000" alone stays.
QStringList selectedClients(const QString &clientKeyList) {
    QStringList clients;
    for (const QString &piece : clientKeyList.split(QLatin1Char(',')))
        if (const QString client = piece.trimmed(); !client.isEmpty())
            clients << client;
    if (clients.size() > 1)
        clients.removeLast(); // the "1000" that closes every key list
    return clients;
}

RunKey runKey(const LogonRecord &logon, const ExportSelection &selection) {
    return {serverName(logon), serverNamespace(logon), logon.CompanyNo,
            logon.BranchNo,    selection.period,       selectedClients(selection.clientKeyList)};
}

QList<EarlierRun> earlierRunsInJournals(const QString &directory, const RunKey &key) {
    QList<EarlierRun> runs;
    for (const JournalRun &journal : journalsOf(directory, key.period, key.company)) {
        const auto head = [&journal](const QString &field) { return journal.headValue(field); };
        // period and company are checked again from the journal head even though journalsOf was
        // given them. Any mismatch skips the journal.
        if (!journal.mayHaveLeftRecords() || head(JournalKeys::period()) != key.period ||
            head(JournalKeys::company()) != key.company ||
            head(JournalKeys::branch()) != key.branch ||
            !sameServer(head(JournalKeys::server()), head(JournalKeys::nameSpace()), key.server,
                        key.nameSpace) ||
            !overlap(selectedClients(head(JournalKeys::clients())), key.clients))
            continue;
        EarlierRun run;
        run.begun = head(JournalKeys::begun());
        run.user = journal.user();
        run.workstation = head(JournalKeys::workstation());
        run.clients = selectedClients(head(JournalKeys::clients())).join(QStringLiteral(", "));
        run.outcome = journal.outcome();
        run.completed = journal.completed();
        // A record count is taken only from a journal that ended, so whatItLeft treats an empty
        // count as an unended run.
        if (journal.state == JournalRun::State::Ended)
            run.recordsTaken = journal.endValue(JournalKeys::recordsTaken());
        run.uncertain = journal.endValue(JournalKeys::uncertain());
        run.journal = journal.path;
        runs << run;
    }
    return runs;
}

ServerRunRecord::ServerRunRecord(ErpServer &server)
    : server_(server) {}

bool ServerRunRecord::available() const {
    return server_.keepsRunRecord();
}

// An unavailable record gives an empty list, not a failure.
Result<QList<EarlierRun>> ServerRunRecord::ask(const RunKey &key) {
    QList<EarlierRun> runs;
    if (!available())
        return runs;
    const Result<QString> answer = server_.askRuns(key.period, key.clients.join(QLatin1Char(',')));
    if (!answer)
        return answer.failure();
    // time`company`branch`user id`user name`workstation`records`begun`period`clients
    for (const QString &line : answer->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList piece = line.split(QLatin1Char('`'));
        // Lines with fewer than ten fields are skipped.
        if (piece.size() < 10)
            continue;
        EarlierRun run;
        // When the begun field is empty, the epoch seconds in field 0 are shown in local time, in
        // the journal's time format.
        run.begun = piece[7].isEmpty() ? QDateTime::fromSecsSinceEpoch(piece[0].toLongLong())
                                             .toLocalTime()
                                             .toString(JournalKeys::timeFormat())
                                       : piece[7];
        // Trimming leaves just the id when the user name is empty.
        run.user = (piece[3] + QLatin1Char(' ') + piece[4]).trimmed();
        run.workstation = piece[5];
        run.clients = piece[9].split(QLatin1Char(',')).join(QStringLiteral(", "));
        // Each server entry counts as a completed run.
        run.outcome = ExportTexts::outcomeCompleted();
        run.completed = true;
        run.recordsTaken = piece[6];
        runs << run;
    }
    return runs;
}

// Returns the text to record for the note attempt: "ja" on success, "nein: " with the failure's
// text and details otherwise, or the unavailable message.
QString ServerRunRecord::note(const RunKey &key, qint64 recordsTaken, const QString &begun,
                              const QString &workstation, const QString &userName) {
    if (!available())
        return ExportTexts::serverRecordUnavailable();
    const Result<void> noted =
        server_.noteRun({key.period, key.clients.join(QLatin1Char(',')),
                         QString::number(recordsTaken), begun, workstation, userName});
    if (noted)
        return QStringLiteral("ja");
    return QStringLiteral("nein: ") +
           (noted.failure().text + QLatin1Char(' ') + noted.failure().details).trimmed();
}

// A server entry with the same begun text and the same workstation (ignoring case) as a journal
// run is left out. The result is sorted by begun text, greatest first. The sort is stable, so for
// equal times journal runs stay ahead of server entries.
QList<EarlierRun> mergeEarlierRuns(QList<EarlierRun> journals, const QList<EarlierRun> &server) {
    for (const EarlierRun &noted : server) {
        const bool known =
            std::any_of(journals.begin(), journals.end(), [&](const EarlierRun &run) {
                return run.begun == noted.begun &&
                       run.workstation.compare(noted.workstation, Qt::CaseInsensitive) == 0;
            });
        if (!known)
            journals << noted;
    }
    std::stable_sort(journals.begin(), journals.end(),
                     [](const EarlierRun &a, const EarlierRun &b) { return a.begun > b.begun; });
    return journals;
}

QString describeEarlierRuns(const RunKey &key, const QList<EarlierRun> &runs) {
    QStringList lines{
        ExportTexts::repeatHeading(key.period, serverAddress(key.server), key.company, key.branch)};
    for (qsizetype i = 0; i < runs.size() && i < listedRuns; ++i) {
        const EarlierRun &run = runs[i];
        lines << ExportTexts::repeatRun(shownJournalTime(run.begun), run.user, run.workstation,
                                        run.clients, whatItLeft(run));
    }
    // For example, with 8 runs, 5 are listed and 3 are reported as more.
    if (runs.size() > listedRuns)
        lines << ExportTexts::repeatMore(runs.size() - listedRuns);
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
           ExportTexts::repeatConsequence();
}

// Unlike describeEarlierRuns, this lists every run, not only the first five.
QString earlierRunsNote(const QList<EarlierRun> &runs) {
    QStringList notes;
    for (const EarlierRun &run : runs)
        notes << QStringLiteral("%1 %2 (%3): %4")
                     .arg(run.begun, run.user, run.workstation, whatItLeft(run));
    return ExportTexts::repeatConfirmed(notes.join(QStringLiteral("; ")));
}
