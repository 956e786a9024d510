#include "export/ExportJournal.h"
#include "export/RepeatGuard.h"
#include "export/RunServer.h"
#include "tests/export/ConnectedServer.h"
#include "tests/export/PayrollFile.h"
#include "tests/export/StandInExport.h"
#include "tests/support/TestExportRun.h"

#include <QSysInfo>
#include <QTest>

#include <memory>

using Fault = StandInConnection::Fault;

// No period is sent twice by accident: before anything is sent, an earlier run of the same
// period and clients to the same server, company and branch that may have left records there
// (in the journal folder, a shared one too, or in the line service's record) stops the run
// unless the user confirms; a confirmed repeat is journaled. Runs that took nothing, and runs
// of other clients, periods, servers or branches, pass without a question.
class RepeatCheckTest : public QObject {
    Q_OBJECT
private slots:
    void earlierRunInJournals_data();
    void earlierRunInJournals();
    void serverRecordSeenFromAnotherWorkstation();
    void sameServer_data();
    void sameServer();
};

namespace {
// A run through the guard in front of a journal; questions recorded, answered with yes.
struct GuardedRun {
    // Members are built in declaration order, so the journal exists before the guard that takes
    // it. questions comes after guard, but the callback touches it only when a question is asked,
    // after construction. exporter.report keeps a pointer to guard, so a GuardedRun must outlive
    // every run it guards.
    explicit GuardedRun(StandInExport &stand, bool yes)
        : journal(stand.session)
        , guard(stand.session, journal, [this, yes](const QString &question) {
            questions << question;
            return yes;
        }) {
        stand.exporter.report = &guard;
    }
    ExportJournal journal;
    RepeatGuard guard;
    QStringList questions;
};

// Rewrites a journal in place. Any cutAt of zero or more cuts the bytes at the first Summen
// record, whatever its value. Then every occurrence of from becomes to, unless from is empty.
void replaceInFile(const QString &path, const QByteArray &from, const QByteArray &to,
                   qsizetype cutAt = -1) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    if (cutAt >= 0)
        bytes = bytes.left(bytes.indexOf("Summen;"));
    if (!from.isEmpty())
        bytes.replace(from, to);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
} // namespace

void RepeatCheckTest::earlierRunInJournals_data() {
    QTest::addColumn<QString>("earlier");     // how the earlier run ended
    QTest::addColumn<QString>("earlierKeys"); // its client key list
    QTest::addColumn<QString>("change");      // what differs for the new run
    QTest::addColumn<QString>("mentioned");   // in the question; empty: no question
    const QString all = QStringLiteral("3, 999, 1000");
    QTest::newRow("completed") << "completed" << all << ""
                               << "abgeschlossen, 7 Sätze übernommen";
    QTest::newRow("refused after two lines")
        << "refuse 3" << all << ""
        << "abgelehnt, nicht abgeschlossen; 3 Sätze sicher übernommen";
    // refuse 0 fails the first line sent, the opening record. Nothing was taken, so no question is
    // expected.
    QTest::newRow("refused at the opening record") << "refuse 0" << all << ""
                                                   << "";
    QTest::newRow("broken off, a line in doubt") << "lost 4" << all << ""
                                                 << "4 Sätze sicher übernommen, ungewiss: Zeile 4";
    QTest::newRow("nothing sent (a value that cannot travel)") << "back-quote" << all << ""
                                                               << "";
    QTest::newRow("never ended") << "never ended" << all << ""
                                 << "begonnen und nie beendet";
    // Here the earlier run and the new run share only client 1000 and no question is expected. The
    // next row runs all three clients and expects client 999 to be named.
    QTest::newRow("other clients") << "completed"
                                   << "999, 1000"
                                   << "clients 3, 1000"
                                   << "";
    QTest::newRow("one client of them") << "completed"
                                        << "999, 1000"
                                        << ""
                                        << "Mandanten 999: abgeschlossen";
    QTest::newRow("other period") << "completed" << all << "period"
                                  << "";
    QTest::newRow("other server") << "completed" << all << "server"
                                  << "";
    QTest::newRow("other branch") << "completed" << all << "branch"
                                  << "";
    // The workstation row rewrites the first journal's Arbeitsplatz head value, so the run appears
    // to come from another machine sharing the folder.
    QTest::newRow("another workstation in a shared folder") << "completed" << all << "workstation"
                                                            << "am Arbeitsplatz LOHN-PC2";
}

void RepeatCheckTest::earlierRunInJournals() {
    QFETCH(QString, earlier);
    QFETCH(QString, earlierKeys);
    QFETCH(QString, change);
    QFETCH(QString, mentioned);
    StandInExport stand;
    stand.addTotalsLines();
    stand.exporter.selection.clientKeyList = earlierKeys;
    const int at = earlier.section(QLatin1Char(' '), 1).toInt();
    if (earlier.startsWith(QLatin1String("refuse")))
        stand.server->failAt(at + 1, Fault::Refused, QStringLiteral("Nein, danke."));
    else if (earlier.startsWith(QLatin1String("lost")))
        stand.server->failAt(at + 1, Fault::LostAnswer);
    else if (earlier == QLatin1String("back-quote"))
        stand.payroll.addLine(3, 9, {{"DVerh", "'Ang.`x'"}});
    QString firstJournal;
    {
        // The first run is answered yes but must ask nothing, as no earlier run exists. Its
        // GuardedRun ends with the block, before the journal file is edited.
        GuardedRun first(stand, true);
        stand.run(ExportRun::countLines);
        QVERIFY(first.questions.isEmpty());
        firstJournal = first.journal.path();
    }
    // With an empty from and cutAt 0, the file is only truncated before its totals, as if the run
    // had never ended.
    if (earlier == QLatin1String("never ended"))
        replaceInFile(firstJournal, {}, {}, 0);
    if (change == QLatin1String("workstation"))
        replaceInFile(firstJournal, "Kopf;Arbeitsplatz;" + QSysInfo::machineHostName().toUtf8(),
                      "Kopf;Arbeitsplatz;LOHN-PC2");

    // The new run: a fresh connection, everything as before but what the row changes.
    LogonRecord logon = stand.session.server().release();
    // The logon was released from the session's server. A new StandInConnection replaces the first
    // run's, so failures and recorded lines start fresh. stand.server is pointed at it before
    // ownership moves into the logon.
    auto connection = std::make_unique<StandInConnection>();
    stand.server = connection.get();
    logon.connection = std::move(connection);
    logon.Connected = true;
    // Client keys go back to all three before the row's change is applied.
    stand.exporter.selection.clientKeyList = QStringLiteral("3, 999, 1000");
    if (change.startsWith(QLatin1String("clients ")))
        stand.exporter.selection.clientKeyList = change.mid(8);
    else if (change == QLatin1String("period"))
        stand.exporter.selection.period = QStringLiteral("202402");
    else if (change == QLatin1String("server"))
        logon.ConnectionString = QStringLiteral("CN_IPTCP:erp2.example[1972]");
    else if (change == QLatin1String("branch"))
        logon.BranchNo = QStringLiteral("1");
    stand.session.server().adopt(std::move(logon));

    // Cleared so the checks below see only messages from the declined run.
    stand.messages.messages.clear();
    GuardedRun declined(stand, false);
    const ExportRun::Outcome outcome = stand.run(ExportRun::countLines);
    if (mentioned.isEmpty()) {
        QVERIFY2(declined.questions.isEmpty(), qPrintable(declined.questions.value(0)));
        // (The value that cannot travel is still there.)
        QCOMPARE(outcome == ExportRun::Outcome::Completed, earlier != QLatin1String("back-quote"));
        return;
    }
    QCOMPARE(declined.questions.size(), 1);
    QVERIFY2(declined.questions[0].contains(mentioned), qPrintable(declined.questions[0]));
    // A declined question leaves the run not started. No lines are sent and no journal file is
    // made, the export button is visible again, and no message is raised.
    QCOMPARE(outcome, ExportRun::Outcome::NotStarted);
    QVERIFY(stand.server->lines.isEmpty());
    QVERIFY(declined.journal.path().isEmpty()); // nothing happened, nothing journaled
    QVERIFY(stand.exporter.buttonVisible);
    QVERIFY(stand.messages.messages.isEmpty());

    // Confirmed, the run goes and its journal says so.
    GuardedRun confirmed(stand, true);
    // Confirming runs the export. The journal head Wiederholung must begin with the confirmation
    // and contain the first run's Beginn value.
    QCOMPARE(stand.run(ExportRun::countLines), ExportRun::Outcome::Completed);
    const QString repeat =
        readJournal(confirmed.journal.path()).headValue(QStringLiteral("Wiederholung"));
    QVERIFY2(repeat.startsWith(QStringLiteral("bestätigt; frühere Läufe: ")) &&
                 repeat.contains(readJournal(firstJournal).headValue(QStringLiteral("Beginn"))),
             qPrintable(repeat));
}

void RepeatCheckTest::serverRecordSeenFromAnotherWorkstation() {
    ConnectedServer server;
    QVERIFY2(server.ok(), qPrintable(server.error()));
    QTemporaryDir data;
    PayrollFile payroll(data.filePath(QStringLiteral("payroll.db")));
    payroll.addLines(3);
    QVERIFY(payroll.error().isEmpty());
    Session &session = server.session;
    QVERIFY(session.adocon().open({PayrollSource::Kind::Sqlite, payroll.path()}).ok());
    QWidget mainWindow;
    ExportWindowView view(&mainWindow);
    TestExportRun exporter;
    QStringList questions;
    // Points the session at a named journal folder under data, so each call acts as a workstation
    // with its own folder. It returns the outcome together with the journal path.
    const auto run = [&](const QString &journals, bool yes) {
        session.setJournalDirectory(data.filePath(journals));
        ExportJournal journal(session);
        RepeatGuard guard(session, journal, [&questions, yes](const QString &question) {
            questions << question;
            return yes;
        });
        exporter.report = &guard;
        const ExportRun::Outcome outcome = exporter.run(session, view, ExportRun::countLines);
        return std::pair{outcome, journal.path()};
    };

    // The first workstation's run is noted on the server.
    const auto [first, firstJournal] = run(QStringLiteral("pc1"), true);
    QCOMPARE(first, ExportRun::Outcome::Completed);
    // Serververmerk ja in the journal's end section means the run's record was written to the
    // server.
    QCOMPARE(readJournal(firstJournal).endValue(QStringLiteral("Serververmerk")),
             QStringLiteral("ja"));
    // Remembered so the declined run can be shown to create no new batch.
    const int batch = server.fixture().lastBatch();

    // A second workstation, its own journal folder empty: the server's record tells it.
    QCOMPARE(run(QStringLiteral("pc2"), false).first, ExportRun::Outcome::NotStarted);
    // The pc2 folder is empty, so the one question comes from the server's record. It must name
    // the recording workstation's host name, this machine's.
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions[0].contains(QStringLiteral("abgeschlossen, 4 Sätze übernommen (Vermerk "
                                                  "auf dem ERP-Server)")) &&
                 questions[0].contains(QSysInfo::machineHostName()),
             qPrintable(questions[0]));
    QCOMPARE(server.fixture().lastBatch(), batch);

    // Another branch of the company has its own record.
    LogonValues branch1 = ErpServerFixture::demoUser(QStringLiteral("test"));
    // Logging on with branch 1 changes the branch, so the earlier record does not match. The run
    // completes and the question count stays at one.
    branch1.branch = QStringLiteral("1");
    QVERIFY(session.server().LogOn(branch1).ok());
    QCOMPARE(run(QStringLiteral("pc3"), false).first, ExportRun::Outcome::Completed);
    QCOMPARE(questions.size(), 1);
    session.adocon().close();
}

void RepeatCheckTest::sameServer_data() {
    QTest::addColumn<QString>("journal"); // server and namespace of an earlier run's journal
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("same");
    // Each text is a server and a namespace separated by a space. The rows check that two
    // spellings of host and port, differing also in letter case, name one server. A different port
    // or namespace does not, and a journal without a namespace still matches. An IPv6 address full
    // of colons is still parsed.
    QTest::newRow("the Caché kind's and the MSM kind's way of writing")
        << "CN_IPTCP:ERP.firma.at[9200] KORVEX"
        << "erp.firma.at:9200 KORVEX" << true;
    QTest::newRow("another port") << "erp:9200 KORVEX"
                                  << "erp:9201 KORVEX" << false;
    QTest::newRow("another namespace") << "erp:9200 KORVEX"
                                       << "erp:9200 TEST" << false;
    QTest::newRow("a journal without namespace") << "erp:9200"
                                                 << "erp:9200 TEST" << true;
    QTest::newRow("an IPv6 address") << "::1:9200 KORVEX"
                                     << "CN_IPTCP:::1[9200] KORVEX" << true;
}

void RepeatCheckTest::sameServer() {
    QFETCH(QString, journal);
    QFETCH(QString, now);
    QFETCH(bool, same);
    // Returns the n-th space-separated word, or an empty string when there is none, as for the
    // journal without a namespace.
    const auto part = [](const QString &text, int n) {
        return text.section(QLatin1Char(' '), n, n);
    };
    // The scope operator calls the free function sameServer, not this slot of the same name.
    QCOMPARE(::sameServer(part(journal, 0), part(journal, 1), part(now, 0), part(now, 1)), same);
}

QTEST_MAIN(RepeatCheckTest)
#include "tst_repeatcheck.moc"
