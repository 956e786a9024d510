/*
 * Runs the export end to end against a live GT.M demo ERP server and checks what that server
 * stored. initTestCase connects one shared ConnectedServer and shows a main window, and one
 * ExportWindowView on it is reused by every test. init logs the session on again if an earlier
 * test changed its answer timeout or lost its connection. It also clears the ^KWPTEST control
 * global and the recorded messages, and gives each test a fresh payroll SQLite file in a temporary
 * folder. runExport opens the session's database connection on that file, runs TestExportRun and
 * closes the connection again. Tests then compare the server's batch globals, the message boxes
 * and the progress window.
 */
#include "core/PayrollDatabase.h"
#include "core/QueryFile.h"
#include "export/ExportRun.h"
#include "export/ExportWindowView.h"
#include "export/ProgressMeter.h"
#include "export/ServerCallLine.h"
#include "export/kwpexport.h"
#include "gateway/MsmClient.h"
#include "tests/export/ConnectedServer.h"
#include "tests/export/PayrollFile.h"
#include "tests/export/ProgressControls.h"
#include "tests/support/ErpServerFixture.h"
#include "tests/support/RecordedMessages.h"
#include "tests/support/TestExportRun.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// The export run through the real progress window, the real command channel and the GT.M
// demo ERP server, whose WINKWP stand-in keeps every record it takes byte for byte. The run's
// rules without a MUMPS engine: tst_exportstops.
class ExportRunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void storedRecordsEqualRows();
    void lineLengthLimit_data();
    void lineLengthLimit();
    void killedServerMidRun();
    void answerLostMidRun_data();
    void answerLostMidRun();

private:
    PayrollFile &payroll();
    // Runs the export on the shared server, or on one of a test's own.
    ExportRun::Outcome runExport(ConnectedServer *on = nullptr);
    // Collects line records 1 to count of one batch, in order; a line the server never stored
    // comes back as whatever storedLine gives for it.
    QList<QByteArray> storedLines(int batch, int count);
    // Expected records are compared with the server's stored bytes after conversion to Latin-1.
    static QByteArray bytes(const QString &text) { return text.toLatin1(); }

    // server_ and messages_ point into this object, so it must outlive every test; it is reset
    // only in cleanupTestCase.
    std::unique_ptr<ConnectedServer> connected_;
    ErpServerFixture *server_ = nullptr;
    std::unique_ptr<QTemporaryDir> data_;
    std::unique_ptr<PayrollFile> payroll_;
    RecordedMessages *messages_ = nullptr;
    // Shown once for the whole test case and handed to the view as the window the progress window
    // belongs to.
    std::unique_ptr<QWidget> mainWindow_;
    std::unique_ptr<ExportWindowView> view_;
    // Replaced in init, so an onLoop hook or end state set by one test never reaches the next.
    TestExportRun exporter_;
};

void ExportRunTest::initTestCase() {
    connected_ = std::make_unique<ConnectedServer>();
    QVERIFY2(connected_->ok(), qPrintable(connected_->error()));
    server_ = &connected_->fixture();
    mainWindow_ = std::make_unique<QWidget>();
    mainWindow_->show();
    view_ = std::make_unique<ExportWindowView>(mainWindow_.get());
    messages_ = &connected_->messages;
}

void ExportRunTest::init() {
    // A test that broke the session's connection leaves it to be opened anew.
    Session &session = connected_->session;
    // Either sign means an earlier test broke or retuned the connection: answerLostMidRun lowers
    // the timeout and can kill the serving process.
    if (session.server().settings().answerTimeoutMs != GatewaySettings().answerTimeoutMs ||
        !session.server().logon().Connected) {
        session.server().settings().answerTimeoutMs = GatewaySettings().answerTimeoutMs;
        QVERIFY(session.server().LogOn(ErpServerFixture::demoUser(QStringLiteral("test"))).ok());
    }
    // Drops any hang or refuse settings an earlier test left for the server.
    server_->killGlobal("^KWPTEST");
    data_ = std::make_unique<QTemporaryDir>();
    payroll_ = std::make_unique<PayrollFile>(data_->filePath(QStringLiteral("payroll.db")));
    messages_->messages.clear();
    exporter_ = TestExportRun();
}

void ExportRunTest::cleanup() {
    // payroll_ goes before data_, because the payroll file lives inside the temporary folder that
    // data_ deletes.
    connected_->session.adocon().close();
    payroll_.reset();
    data_.reset();
}

void ExportRunTest::cleanupTestCase() {
    // The view and its window go before the server connection, here at the end of the test case.
    view_.reset();
    connected_.reset();
}

PayrollFile &ExportRunTest::payroll() {
    return *payroll_;
}

ExportRun::Outcome ExportRunTest::runExport(ConnectedServer *on) {
    // A broken payroll file only warns here; the test then fails on the outcome or the stored
    // records, which names the real symptom.
    if (!payroll_->error().isEmpty())
        qWarning("payroll file: %s", qPrintable(payroll_->error()));
    // A null argument means the shared server; killedServerMidRun passes its own so the shared one
    // survives.
    ConnectedServer &connected = on ? *on : *connected_;
    Session &session = connected.session;
    const Result<void> opened =
        session.adocon().open({PayrollSource::Kind::Sqlite, payroll_->path()});
    if (!opened)
        qWarning("adocon: %s", qPrintable(opened.failure().details));
    const ExportRun::Outcome outcome =
        exporter_.run(session, *view_, payroll_->expectedRecords().size());
    // Closed whatever the outcome, so the next run opens the connection on its own payroll file.
    session.adocon().close();
    return outcome;
}

QList<QByteArray> ExportRunTest::storedLines(int batch, int count) {
    QList<QByteArray> lines;
    for (int n = 1; n <= count; ++n)
        lines.append(server_->storedLine(batch, n));
    return lines;
}

void ExportRunTest::storedRecordsEqualRows() {
    // Each row gives SQL expressions for columns and the (field, text) pairs expected in the
    // record. The rows cover umlauts, ISO dates turned into 31.03.2024, decimals written with a
    // comma (12.5 becomes 12,5), doubled SQL quotes, double quotes and an embedded CR LF.
    payroll().addLine(3, 11, {{"Staatsb", "'Ö'"}, {"FamSt", "'geschied.'"}, {"AbmGrd", "'Künd'"}},
                      {{7, "Ö"}, {9, "geschied."}, {4, "Künd"}});
    payroll().addLine(3, 12, {{"Austritt", "'2024-03-31'"}, {"Satz", "12.5"}, {"Anzahl", "-3.25"}},
                      {{11, "31.03.2024"}, {16, "12,5"}, {15, "-3,25"}});
    payroll().addLine(999, 4, {{"DVerh", "'O''Brien \"Lehrl.\"'"}, {"Betrag", "1000000"}},
                      {{5, "O'Brien \"Lehrl.\""}, {17, "1000000"}});
    payroll().addLine(999, 5, {{"FamSt", "'zwei' || char(13,10) || 'Zeilen'"}},
                      {{9, "zwei\r\nZeilen"}});
    payroll().addLine(42, 1); // not a marked client: the query leaves it out
    // Only the first four expected records; the fifth row, client 42, is the one the query drops.
    QStringList expected = payroll().expectedRecords().mid(0, 4);

    // Exactly one new batch must appear, so the run is compared against the batch number before
    // it.
    const int before = server_->lastBatch();
    QCOMPARE(runExport(), ExportRun::Outcome::Completed);
    // A completed run shows no message box; the first recorded text, if any, is printed on
    // failure.
    QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->messages.value(0).text));
    const int batch = server_->lastBatch();
    QCOMPARE(batch, before + 1);
    // The opening record is kept under the batch's own ^KWPIMP node and is compared byte for byte.
    QCOMPARE(server_->global("^KWPIMP(" + QByteArray::number(batch) + ")"),
             QByteArray("3, 999, 1000```202403"));
    QList<QByteArray> want;
    for (const QString &record : expected)
        want.append(bytes(record));
    QCOMPARE(storedLines(batch, 4), want);
    // Nothing beyond the four selected rows was stored.
    QCOMPARE(server_->storedLine(batch, 5), QByteArray());

    kwpexport *window = view_->window();
    QVERIFY(window->isVisible());
    QVERIFY(okButton(window)->isVisible());
    QVERIFY(exporter_.buttonVisible);
    // After a completed run the meter stands on the last line sent (4), with bounds 1 and the
    // preview's 5.
    QCOMPARE(fort1(window)->position(), 4);
    QCOMPARE(fort1(window)->lower(), 1);
    QCOMPARE(fort1(window)->upper(), 5); // the preview's count, as given
}

void ExportRunTest::killedServerMidRun() {
    // A server of its own: this one is killed.
    ConnectedServer own;
    QVERIFY2(own.ok(), qPrintable(own.error()));
    payroll().addLines(6);
    exporter_.onLoop = [&own](int turn) {
        if (turn == 4)
            own.fixture().kill();
        return true;
    };
    QCOMPARE(runExport(&own), ExportRun::Outcome::Stopped);
    QCOMPARE(own.messages.messages.size(), 2);
    QCOMPARE(own.messages.messages[0].title, QStringLiteral("Ungültige Anfrage"));
    const QString text = own.messages.messages[1].text;
    QVERIFY2(text.contains(QStringLiteral("Zeile 4")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Eröffnungssatz und 3 Zeilen übernommen")),
             qPrintable(text));
    // After a stop the progress window is hidden and the export button stays hidden.
    QVERIFY(!view_->window()->isVisible());
    QVERIFY(!exporter_.buttonVisible);
}

void ExportRunTest::answerLostMidRun_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("stored"); // line records the server stored in the end
    QTest::newRow("answer lost, server stored it later") << "hang" << 4;
    QTest::newRow("serving process killed") << "kill" << 3;
}

void ExportRunTest::answerLostMidRun() {
    QFETCH(QString, event);
    QFETCH(int, stored);
    // Breaks the session's connection; init() opens it anew for the next test.
    Session &session = connected_->session;
    if (event == QLatin1String("hang")) {
        QVERIFY(server_->setGlobal("^KWPTEST(\"hang\",4)", "2"));
        session.server().settings().answerTimeoutMs = 700;
        // init sees the changed timeout afterwards, restores it and logs on again for the next
        // test.
        QVERIFY(session.server().LogOn(ErpServerFixture::demoUser(QStringLiteral("test"))).ok());
    }
    // $J is the M job number, on GT.M the process id of the process serving this session; the kill
    // row sends it SIGKILL.
    const qint64 servingProcess =
        session.server().ServerExecute(QStringLiteral("S P0=$J")).valueOr(QString()).toLongLong();
    QVERIFY(servingProcess > 0);
    payroll().addLines(6);
    exporter_.onLoop = [&](int turn) {
        if (turn == 4 && event == QLatin1String("kill"))
            ::kill(pid_t(servingProcess), SIGKILL);
        return true;
    };
    QCOMPARE(runExport(), ExportRun::Outcome::Stopped);
    // The line went out whole: the run says it may have been taken, never that it did not
    // reach the server.
    QCOMPARE(exporter_.end.linesTaken, 3);
    QVERIFY(exporter_.end.uncertain);
    QCOMPARE(exporter_.end.stoppedAt, 4);
    const QString told = exporter_.end.message;
    QVERIFY2(told.contains(QStringLiteral("keine Antwort")) &&
                 told.contains(QStringLiteral("nicht bekannt")) &&
                 !told.contains(QStringLiteral("nicht erreicht")),
             qPrintable(told));
    // The server may store the hung line only after the run has ended, so this polls for up to 10
    // s.
    QTRY_COMPARE_WITH_TIMEOUT(connected_->storedInLastBatch(), stored, 10000);
}

void ExportRunTest::lineLengthLimit_data() {
    QTest::addColumn<int>("over"); // bytes over the GT.M limit
    QTest::newRow("exactly the limit") << 0;
    QTest::newRow("one byte over") << 1;
}

void ExportRunTest::lineLengthLimit() {
    QFETCH(int, over);
    // The line of this row with an empty value, measured on a scratch file.
    PayrollFile scratch(data_->filePath(QStringLiteral("scratch.db")));
    scratch.addLine(3, 77, {{"DVerh", "''"}}, {{5, ""}});
    const int limit = usableLineLength(GatewaySettings());
    // The value fills the gap between the empty-value line and the limit, plus over: with a limit
    // of 100 and an empty-value line of 60, over 1 gives 41 x's and a line of 101.
    const QString value(limit - ServerCallLine::forRecord(scratch.expectedRecords()[0]).size() +
                            over,
                        QLatin1Char('x'));
    payroll().addLines(2);
    payroll().addLine(3, 77, {{"DVerh", "'" + value + "'"}}, {{5, value}});
    QCOMPARE(ServerCallLine::forRecord(payroll().expectedRecords()[2]).size(), limit + over);
    const int before = server_->lastBatch();
    // At exactly the limit the run completes and stores the row; the same call line is then run
    // directly through an MsmClient login on the fixture's port, which must also succeed.
    if (over == 0) {
        // The real server runs a line of the limit's length, also through the MSM persona,
        // which makes the line longer on the server.
        QCOMPARE(runExport(), ExportRun::Outcome::Completed);
        QCOMPARE(server_->storedLine(server_->lastBatch(), 3),
                 bytes(payroll().expectedRecords()[2]));
        MsmClient msm(QStringLiteral("127.0.0.1"), QString::number(server_->port()),
                      QStringLiteral("KORVEX"));
        QVERIFY(msm.Login());
        QVERIFY(msm.logOn(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("demo")).ok());
        QString written;
        QVERIFY2(msm.Xecute(ServerCallLine::forRecord(payroll().expectedRecords()[2]), written),
                 qPrintable(msm.errorText() + msm.errorDetails()));
        return;
    }
    // One byte over: the run refuses before sending anything, no batch is created, and the message
    // names the employee number, the column heading and the limit.
    QCOMPARE(runExport(), ExportRun::Outcome::NotStarted);
    QCOMPARE(server_->lastBatch(), before);
    const QString text = messages_->messages.value(0).text;
    QVERIFY2(text.contains(QStringLiteral("DN-Nr. 77")) &&
                 text.contains(QStringLiteral("„D-Verh.“")) &&
                 text.contains(QString::number(limit)) &&
                 text.contains(QStringLiteral("nichts an den ERP-Server gesendet")),
             qPrintable(text));
}

QTEST_MAIN(ExportRunTest)
#include "tst_exportrun.moc"
