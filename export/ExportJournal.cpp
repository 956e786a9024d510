/*
 * Writes one journal file per export run. begin() opens a new file, then writes and syncs the head
 * before anything is sent. lineTaken() and lineUncertain() only collect the totals and the
 * doubtful line in memory. end() writes the totals and end fields, syncs and closes the file.
 * Records gather in a byte buffer and reach the file only at flush(), and the first write failure
 * is kept for writeError().
 */
#include "export/ExportJournal.h"

#include "core/PayrollQuery.h"
#include "core/QueryFile.h"
#include "core/Session.h"
#include "core/Version.h"
#include "export/ExportTexts.h"
#include "export/JournalFile.h"
#include "export/JournalKeys.h"
#include "export/RunServer.h"
#include "gateway/LogonRecord.h"
#include "gateway/ServerProfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
// Worked examples: an offset of 3600 s gives 60 minutes, so "UTC+01:00"; an offset of -16200 s
// gives -270 minutes, so "UTC-04:30". The sign is taken from the minutes and both parts from the
// absolute value.
QString utcOffset(const QDateTime &time) {
    const int minutes = time.offsetFromUtc() / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(qAbs(minutes) / 60, 2, 10, QLatin1Char('0'))
        .arg(qAbs(minutes) % 60, 2, 10, QLatin1Char('0'));
}

// QFile::flush only hands the data to the operating system; fsync or _commit then forces it onto
// the device, so a head reported as written is on disk.
bool syncToDisk(QFile &file) {
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}
} // namespace

QString outcomeText(ExportOutcome outcome) {
    switch (outcome) {
    case ExportOutcome::Completed:
        return ExportTexts::outcomeCompleted();
    case ExportOutcome::Refused:
        return ExportTexts::outcomeRefused();
    case ExportOutcome::Stopped:
        return ExportTexts::outcomeStopped();
    case ExportOutcome::NotStarted:
        return ExportTexts::outcomeNotStarted();
    case ExportOutcome::Abandoned:
        return ExportTexts::outcomeAbandoned();
    }
    // Reached only for a value outside the five enumerators.
    return QString();
}

ExportJournal::ExportJournal(const Session &session)
    : session_(session) {}

ExportJournal::~ExportJournal() = default;

QString ExportJournal::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/KORVEX/kwp-import/journal");
}

// An empty journal directory in the session means the default one.
QString ExportJournal::directoryOf(const Session &session) {
    return session.journalDirectory().isEmpty() ? defaultDirectory() : session.journalDirectory();
}

// Only appends to the buffer, CRLF-terminated; nothing reaches the file until flush().
void ExportJournal::write(const QStringList &fields) {
    buffer_ += journalLine(fields);
    buffer_ += "\r\n";
}

// A short write counts as failure. The buffer is emptied either way, so failed bytes are never
// written again. Only the first error is kept.
bool ExportJournal::flush() {
    const bool written = file_.write(buffer_) == buffer_.size() && syncToDisk(file_);
    buffer_.clear();
    if (!written && writeError_.isEmpty())
        writeError_ = file_.errorString();
    return written;
}

// Clears everything left from the previous run, so one journal object serves every run of the
// program.
Result<void> ExportJournal::begin(const ExportSelection &selection, const QString &query) {
    file_.close();
    totals_ = ExportTotals(regionalLocale());
    uncertainLine_.clear();
    writeError_.clear();
    buffer_.clear();

    const QDateTime begun = now();
    if (Result<void> opened = openFile(selection, begun); !opened)
        return opened;
    writeHead(selection, query, begun);
    // When the head cannot be written, the run must not send. The error goes into the returned
    // failure, and writeError_ is cleared so it is not told a second time. The closed file makes a
    // later end() write nothing.
    if (!flush()) {
        const QString text = ExportTexts::journalNotWritten(path_, writeError_);
        writeError_.clear();
        file_.close();
        return Failure{text};
    }
    return {};
}

Result<void> ExportJournal::openFile(const ExportSelection &selection, const QDateTime &begun) {
    const QString directory = directoryOf(session_);
    // With a start of 14:30:12.045 on 2024-03-15, the stem begins "2024-03-15_14-30-12-045_P".
    const QString stem = QStringLiteral("%1_P%2_F%3")
                             .arg(begun.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz")),
                                  journalNamePart(selection.period),
                                  journalNamePart(session_.server().logon().CompanyNo));
    const auto cannot = [&](const QString &why) {
        path_.clear();
        return Failure{ExportTexts::journalNotCreated(directory, why)};
    };
    if (!QDir().mkpath(directory))
        return cannot(ExportTexts::journalFolderNotCreated());
    // Never overwritten: a second run in the same millisecond gets a number of its own.
    for (int n = 1; n < 1000; ++n) {
        path_ = QDir(directory).filePath(n == 1 ? stem + QStringLiteral(".csv")
                                                : QStringLiteral("%1_%2.csv").arg(stem).arg(n));
        file_.setFileName(path_);
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file_.exists())
            break;
    }
    // Still closed after all 999 names, or after a failure other than a clash: the last open error
    // is reported.
    if (!file_.isOpen())
        return cannot(file_.errorString());
    return {};
}

void ExportJournal::writeHead(const ExportSelection &selection, const QString &query,
                              const QDateTime &begun) {
    const LogonRecord &logon = session_.server().logon();
    buffer_ += "\xEF\xBB\xBF"; // UTF-8 byte order mark
    write({JournalKeys::sectionColumn(), JournalKeys::fieldColumn(), JournalKeys::valueColumn()});
    const auto head = [this](const QString &field, const QString &value) {
        write({JournalKeys::headSection(), field, value});
    };
    head(JournalKeys::format(), JournalKeys::formatMarker());
    // Kept so that begunText() and workstation() give the same texts as the head.
    begun_ = begun.toString(JournalKeys::timeFormat());
    workstation_ = QSysInfo::machineHostName();
    head(JournalKeys::begun(), begun_);
    head(JournalKeys::timeZone(), utcOffset(begun));
    head(JournalKeys::workstation(), workstation_);
    head(JournalKeys::userId(), logon.UserId);
    head(JournalKeys::userName(), logon.UserName);
    head(JournalKeys::company(), logon.CompanyNo);
    head(JournalKeys::branch(), logon.BranchNo);
    head(JournalKeys::serverProfile(), logon.ProfileName);
    head(JournalKeys::serverKind(), serverKindText(logon.ServerKind));
    head(JournalKeys::server(), serverName(logon));
    head(JournalKeys::nameSpace(), serverNamespace(logon));
    head(JournalKeys::period(), selection.period);
    head(JournalKeys::clients(), selection.clientKeyList);
    // The query file name resolved against the current directory, with native separators.
    head(JournalKeys::queryFile(),
         QDir::toNativeSeparators(QDir::current().absoluteFilePath(QLatin1String(queryFileName))));
    // SHA-256 of the query text as UTF-8, in hex, so a later reader can check which query text a
    // run used.
    head(JournalKeys::queryHash(),
         QString::fromLatin1(
             QCryptographicHash::hash(query.toUtf8(), QCryptographicHash::Sha256).toHex()));
    head(JournalKeys::programVersion(), QLatin1String(versionText));
    head(JournalKeys::repeat(), selection.repeatConfirmed);
}

// Only the totals are updated in memory, as the report must stay cheap per line.
void ExportJournal::lineTaken(const ReportRow &row) {
    totals_.addRow(row);
}

// Only one uncertain line is kept; a later call would replace it.
void ExportJournal::lineUncertain(const ReportRow &row) {
    const auto text = [&row](int column) { return generalText(row.value(column)); };
    uncertainLine_ = ExportTexts::uncertainLine().arg(
        text(ExportTotals::clientColumn), text(ExportTotals::employeeColumn),
        text(ExportTotals::wageTypeColumn), text(ExportTotals::countColumn),
        text(ExportTotals::amountColumn));
}

// Without an open file (begin failed or never ran) nothing is written.
void ExportJournal::end(const ExportEnd &end) {
    if (!file_.isOpen())
        return;
    write(totalsHeading());
    for (const TotalsRow &row : totals_.rows())
        write(totalsFields(JournalKeys::totalSection(), row));
    write(totalsFields(JournalKeys::grandTotalSection(), totals_.totalRow()));

    const auto field = [this](const QString &name, const QString &value) {
        write({JournalKeys::endSection(), name, value});
    };
    const auto record = [](qint64 line) {
        // Record 0 is the opening record; line records count from 1.
        return line == 0 ? ExportTexts::openingRecord() : ExportTexts::recordLine(line);
    };
    field(JournalKeys::outcome(), outcomeText(end.outcome));
    field(JournalKeys::recordsTaken(), QString::number(end.recordsTaken()));
    field(JournalKeys::openingTaken(), end.openingTaken ? ExportTexts::yes() : ExportTexts::no());
    field(JournalKeys::linesTaken(), QString::number(end.linesTaken));
    // Worked example: stoppedAt 120 and uncertainLast 300 give recordsUncertain 181, so the last
    // is 300 and the field reads as a range. With uncertainLast -1, recordsUncertain is 1 and the
    // last equals stoppedAt, so a single record is named.
    const qint64 uncertainLast = end.stoppedAt + end.recordsUncertain() - 1;
    field(JournalKeys::uncertain(),
          !end.uncertain ? QString()
          : uncertainLast > end.stoppedAt
              ? ExportTexts::recordRange().arg(record(end.stoppedAt)).arg(uncertainLast)
              : record(end.stoppedAt));
    field(JournalKeys::uncertainLine(), end.uncertain ? uncertainLine_ : QString());
    // stoppedAt -1 means the run did not stop at a record, so the field stays empty.
    field(JournalKeys::stoppedAt(), end.stoppedAt >= 0 ? record(end.stoppedAt) : QString());
    field(JournalKeys::linesFound(),
          end.linesFound >= 0 ? QString::number(end.linesFound) : QString());
    field(JournalKeys::message(), end.message);
    field(JournalKeys::details(), end.details);
    field(JournalKeys::serverRecord(), end.serverRecord);
    field(JournalKeys::endedAt(), now().toString(JournalKeys::timeFormat()));
    // The controller shows this sentence after the run; the file is closed whether or not the end
    // was written.
    if (!flush())
        writeError_ = ExportTexts::journalEndNotWritten(path_, writeError_);
    file_.close();
}
