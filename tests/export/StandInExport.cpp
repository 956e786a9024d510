/*
 * Builds a test export with no real server: the session adopts a log-on record that owns a
 * StandInConnection, while server keeps a raw pointer to it for checking what it received. A
 * journal directory and a payroll SQLite file under a temporary directory, plus the demo query,
 * complete the setup. run() opens the payroll source for each run and closes it again afterwards.
 * completedJournal() adds the totals lines, runs once with a journal attached and detaches it
 * afterwards.
 */
#include "tests/export/StandInExport.h"

#include "core/QueryFile.h"
#include "export/ExportJournal.h"
#include "export/ExportRecords.h"
#include "export/ServerCallLine.h"
#include "tests/support/ErpServerFixture.h"

#include <QtGlobal>

StandInExport::StandInExport()
    : session(messages)
    , payroll(data.filePath(QStringLiteral("payroll.db")))
    , view(&mainWindow) {
    auto connection = std::make_unique<StandInConnection>();
    // Taken before the move: from here on the session's log-on owns the connection, and server
    // stays valid only as long as session does.
    server = connection.get();
    LogonRecord logon;
    logon.connection = std::move(connection);
    logon.Connected = true;
    logon.ProfileName = QStringLiteral("test");
    logon.CompanyNo = QStringLiteral("1");
    logon.BranchNo = QStringLiteral("0");
    logon.UserId = QStringLiteral("DEMO");
    logon.UserName = QStringLiteral("Demo Benutzer");
    session.server().adopt(std::move(logon));
    session.setJournalDirectory(data.filePath(QStringLiteral("journal")));
    const QueryFileText query =
        readQueryFile(ErpServerFixture::sourceDir() + QStringLiteral("/demo/kwp1.sql"));
    if (!query.ok)
        qWarning("query file: %s", qPrintable(query.error));
    session.setSqltext(query.text);
    mainWindow.show();
}

StandInExport::~StandInExport() {
    session.adocon().close();
}

ExportRun::Outcome StandInExport::run(qint64 reccount) {
    if (!payroll.error().isEmpty())
        qWarning("payroll file: %s", qPrintable(payroll.error()));
    const Result<void> opened =
        session.adocon().open({PayrollSource::Kind::Sqlite, payroll.path()});
    if (!opened)
        qWarning("adocon: %s", qPrintable(opened.failure().details));
    // -2 is the default; with the six lines of addTotalsLines, for example, the run is given 6.
    if (reccount == -2)
        reccount = payroll.expectedRecords().size();
    const ExportRun::Outcome outcome = exporter.run(session, view, reccount);
    // Closed after each run, so the next run() opens the source afresh.
    session.adocon().close();
    return outcome;
}

QStringList StandInExport::linesFor(const QStringList &records) const {
    QStringList lines{ServerCallLine::forRecord(
        openingRecord(exporter.selection.clientKeyList, exporter.selection.period))};
    for (const QString &record : records)
        lines.append(ServerCallLine::forRecord(record));
    return lines;
}

void StandInExport::addTotalsLines() {
    const struct {
        int client, employee;
        const char *wageType, *count, *amount;
    } lines[] = {
        {3, 1, "100", "1.5", "'12345678901234567890.123456789'"},
        {3, 2, "100", "NULL", "-0.01"},
        {3, 3, "101", "3", "9999999999999.99"},
        {3, 4, "100", "-2.25", "-1234.5"},
        {3, 5, "101", "'0.000000001'", "NULL"},
        {999, 1, "105", "7", "0.1"},
    };
    for (const auto &line : lines)
        payroll.addLine(line.client, line.employee,
                        {{"LA_ID", line.wageType},
                         {"Anzahl", QString::fromLatin1(line.count)},
                         {"Betrag", QString::fromLatin1(line.amount)}});
}

QString StandInExport::completedJournal() {
    addTotalsLines();
    ExportJournal journal(session);
    exporter.report = &journal;
    // journal lives in this stack frame, so report is reset before returning and never points at
    // it afterwards.
    const bool completed = run(ExportRun::countLines) == ExportRun::Outcome::Completed;
    exporter.report = nullptr;
    return completed ? journal.path() : QString();
}
