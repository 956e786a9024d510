/*
 * Tests the line service on GT.M by raw frames sent through RawLineClient to a shared
 * ErpServerFixture, started in initTestCase; the stop and restart tests start servers of their
 * own. An execute reply has four fields: the code ("0" on success), the error text, P0 and the
 * captured output. Every open connection gets a serving process marked by run/kwplsvc-<pid>.out;
 * servingProcesses and waitUntil poll these marks and the processes' liveness to check that a
 * process ends. Run records ("F0" frames) carry a run name and a sequence number and leave a
 * progress record under ^KWPRUN, which tests read back through the fixture's global and evaluate.
 * All tests share the one server's database, so each run test uses its own run name.
 */
#include "tests/support/ErpServerFixture.h"
#include "tests/support/RawLineClient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>

// The line service on GT.M, spoken to in raw frames: framing, greeting, lines, capture,
// isolation, binary safety, allow-list and stop. The stand-ins' contract: tst_standins.
class TestLineService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void greeting_data();
    void greeting();
    void brokenFraming_data();
    void brokenFraming();
    void requestWithoutCommandKeepsConnection();
    void line_data();
    void line();
    void captureHoldsOnlyItsOwnLine();
    void haltEndsOnlyItsConnection();
    void clientGoingAwayEndsItsProcess();
    void vanishedClientLeavesNothing_data();
    void vanishedClientLeavesNothing();
    void recordsSentTogether_data();
    void recordsSentTogether();
    void answeredRecordIsMarkedTaken();
    void recordLinesKeepTheirLocals();
    void everyByteTravelsUnchanged();
    void localsLiveOnePerConnection();
    void msmPersonaShowsMsmVersion_data();
    void msmPersonaShowsMsmVersion();
    void peerOutsideAllowListIsRefused();
    void stopFlagStopsListener();
    void killedServerStartsAgainWithItsData();
    void startingAgainKeepsRunningServer();
    void recordOfCompletedRuns_data();
    void recordOfCompletedRuns();
    void recordKeepsItsDays();
    void cleanupTestCase();

private:
    // The capture files that mark living serving processes.
    QStringList servingProcesses() const;
    // Polls condition every 50 ms until it holds or timeoutMs has passed, then checks once more,
    // so a condition that becomes true at the deadline still counts; the default allows 100 polls.
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

    // The shared server: created in initTestCase, used by most tests, released in cleanupTestCase.
    std::unique_ptr<ErpServerFixture> m_server;
};

void TestLineService::initTestCase() {
    m_server = std::make_unique<ErpServerFixture>();
    // If the fixture could not start, its error text is shown and initTestCase fails, which stops
    // the test case before any test runs.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
}

void TestLineService::cleanupTestCase() {
    m_server.reset();
}

QStringList TestLineService::servingProcesses() const {
    // A line that HALTs leaves its mark behind; only living processes count.
    QStringList living;
    // Only files matching kwplsvc-*.out in the run folder count; any other file there is ignored.
    for (const QString &mark : QDir(m_server->dir() + "/run").entryList({"kwplsvc-*.out"})) {
        // The mark's name holds the pid: mid(8, size - 12) drops the 8 characters of "kwplsvc-"
        // and the 4 of ".out", so "kwplsvc-4711.out" gives 4711.
        if (ErpServerFixture::processAlive(mark.mid(8, mark.size() - 12).toLongLong()))
            living << mark;
    }
    return living;
}

bool TestLineService::waitUntil(const std::function<bool()> &condition, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

void TestLineService::greeting_data() {
    // A greeting is "KWP1", a persona letter and the namespace; code is the first reply field, and
    // textPart is a piece the second field must contain.
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("textPart");

    QTest::newRow("served namespace")
        << QByteArray("KWP1CKORVEX") << QByteArray("0") << QByteArray();
    QTest::newRow("msm persona") << QByteArray("KWP1MKORVEX") << QByteArray("0") << QByteArray();
    // An unknown namespace is refused with code 2 and named in quotes in the text.
    QTest::newRow("unknown namespace")
        << QByteArray("KWP1CNOPE") << QByteArray("2") << QByteArray("\"NOPE\"");
    QTest::newRow("no namespace") << QByteArray("KWP1C") << QByteArray("2")
                                  << QByteArray("nicht eingerichtet");
    // Namespaces are matched by case: "korvex" is refused.
    QTest::newRow("lower-case namespace")
        << QByteArray("KWP1Ckorvex") << QByteArray("2") << QByteArray("korvex");
    // A wrong protocol, an unknown persona, or a request frame in place of a greeting are all
    // refused with code 1, and the text names KWP1.
    QTest::newRow("other protocol")
        << QByteArray("KWP2CKORVEX") << QByteArray("1") << QByteArray("KWP1");
    QTest::newRow("unknown persona")
        << QByteArray("KWP1XKORVEX") << QByteArray("1") << QByteArray("KWP1");
    QTest::newRow("a line instead")
        << QByteArray("X0S P0=1") << QByteArray("1") << QByteArray("KWP1");
}

void TestLineService::greeting() {
    QFETCH(QByteArray, greeting);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, textPart);

    RawLineClient client;
    // connectTo does not greet, so the row's greeting is the first frame the server sees.
    QVERIFY(client.connectTo(m_server->port()));
    QVERIFY(client.sendFrame(greeting));
    const QList<QByteArray> reply = client.readReply();
    // A greeting reply has four fields, whether it is accepted or refused.
    QCOMPARE(reply.size(), 4);
    QCOMPARE(reply[0], code);
    QVERIFY2(reply[1].contains(textPart), reply[1].constData());
    // After an accepted greeting the connection must carry a log-on and a line (6*7 gives 42);
    // after a refused one the server closes it.
    if (code == "0") {
        QVERIFY(reply[2].split(' ').contains("logon")); // the request kinds it knows
        QCOMPARE(client.logOn("1", "0", "demo").value(0), QByteArray("0"));
        QCOMPARE(client.execute("S P0=6*7").value(2), QByteArray("42"));
    } else
        QVERIFY(client.closedByServer());
}

void TestLineService::brokenFraming_data() {
    // Each row sends bytes that break the framing; answered tells whether the server still replies
    // with a reason before closing.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("answered");

    // Frames start with an 8-character length: a letter or a sign there cannot be read, and
    // 01048577 is one byte over 1 MiB; these get an answer with code 1.
    QTest::newRow("letters in the length") << QByteArray("0000001xS P0=1") << true;
    QTest::newRow("sign in the length") << QByteArray("-0000010X0S P0=1") << true;
    QTest::newRow("more than 1 MiB announced") << QByteArray("01048577X0") << true;
    // When only part of the frame has come, the server goes on waiting, so these rows get no
    // answer and the client closes.
    QTest::newRow("truncated payload") << QByteArray("00000020X0S P0") << false;
    QTest::newRow("truncated length") << QByteArray("0000") << false;
}

// A broken frame ends its connection (with a reason when the length cannot be read) and
// neither the listener nor other connections notice.
void TestLineService::brokenFraming() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, answered);

    // The bystander connects first, so its serving process is already in before and only the
    // client's process is new in during.
    RawLineClient bystander;
    QVERIFY(bystander.open(m_server->port()));
    const QStringList before = servingProcesses();

    RawLineClient client;
    QVERIFY(client.open(m_server->port()));
    const QStringList during = servingProcesses();
    // sendRaw sends the bytes as they are, without framing them.
    QVERIFY(client.sendRaw(bytes));
    if (answered) {
        const QList<QByteArray> reply = client.readReply();
        QCOMPARE(reply.value(0), QByteArray("1"));
        // The service's own texts are in the server's character set, Windows-1252.
        QVERIFY(reply.value(1).startsWith("Ung\xfcltiger Rahmen"));
        QVERIFY(client.closedByServer());
    } else {
        // Closing here is what ends the connection for the truncated rows.
        client.close();
    }
    // Its own process ends; others, of earlier tests, may end meanwhile too.
    QVERIFY2(waitUntil([&] {
                 // The wait ends when no mark that appeared between before and during is still
                 // among the living; marks of earlier tests that end meanwhile are not in that set
                 // and do not matter.
                 const QStringList now = servingProcesses();
                 return std::none_of(during.begin(), during.end(), [&](const QString &mark) {
                     return !before.contains(mark) && now.contains(mark);
                 });
             }),
             "serving process did not end");

    // The bystander still answers and a new connection opens, so neither the listener nor the
    // other connection was affected.
    QCOMPARE(bystander.execute("S P0=1").value(2), QByteArray("1"));
    RawLineClient next;
    QVERIFY(next.open(m_server->port()));
}

void TestLineService::requestWithoutCommandKeepsConnection() {
    RawLineClient client;
    QVERIFY(client.open(m_server->port()));
    // An empty frame, a lone kind letter, an invalid digit after X and an unknown kind letter are
    // each refused with code 1, and the connection stays usable.
    for (const QByteArray &bad :
         {QByteArray(), QByteArray("X"), QByteArray("X2S P0=1"), QByteArray("Z0S P0=1")}) {
        QVERIFY(client.sendFrame(bad));
        QCOMPARE(client.readReply().value(0), QByteArray("1"));
    }
    QCOMPARE(client.execute("S P0=\"still here\"").value(2), QByteArray("still here"));
}

void TestLineService::line_data() {
    // capture asks for the output; p0 is P0 after the line; output is the captured output on
    // success and a piece of the error text on failure.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QByteArray>("p0");
    QTest::addColumn<QByteArray>("output"); // for failures: a part of the error text

    QTest::newRow("answer in P0") << QByteArray("S P0=\"a\"_\"b\"") << false << true
                                  << QByteArray("ab") << QByteArray();
    // An empty line succeeds and leaves P0 at "before", which line() sets just ahead of it.
    QTest::newRow("empty line") << QByteArray("") << false << true << QByteArray("before")
                                << QByteArray();
    QTest::newRow("output captured") << QByteArray("S P0=1 W \"abc\",!,\"def\"") << true << true
                                     << QByteArray("1") << QByteArray("abc\ndef");
    QTest::newRow("output discarded") << QByteArray("S P0=2 W \"abc\",!,\"def\"") << false << true
                                      << QByteArray("2") << QByteArray();
    // A new line with ! and the byte $C(10) both end the output in one line feed.
    QTest::newRow("output ends in new line")
        << QByteArray("W \"x\",!") << true << true << QByteArray("before") << QByteArray("x\n");
    QTest::newRow("output ends in line feed byte") << QByteArray("W \"x\",$C(10)") << true << true
                                                   << QByteArray("before") << QByteArray("x\n");
    // 30000 bytes of output come back whole.
    QTest::newRow("long output") << QByteArray("F I=1:1:3000 W \"0123456789\"") << true << true
                                 << QByteArray("before") << QByteArray("0123456789").repeated(3000);
    // Output written to the principal device does not disturb the reply: P0 set after it is
    // returned.
    QTest::newRow("writes to the principal device")
        << QByteArray("U $P W \"garbage\",! S P0=\"after\"") << false << true << QByteArray("after")
        << QByteArray();
    // An argumentless KILL removes every local, X included, but the P0 set after it is still
    // returned.
    QTest::newRow("kills every local")
        << QByteArray("S X=1 K  S P0=$D(X)") << false << true << QByteArray("0") << QByteArray();
    QTest::newRow("news and kills")
        << QByteArray("N (P0) K  S P0=\"n\"") << false << true << QByteArray("n") << QByteArray();
    QTest::newRow("syntax error") << QByteArray("S P0=\"open") << false << false << QByteArray()
                                  << QByteArray("GTM-E-");
    QTest::newRow("division by zero")
        << QByteArray("S P0=1/0") << false << false << QByteArray() << QByteArray("DIVZERO");
    QTest::newRow("error deep in a routine") << QByteArray("D PASS^%ONLCL0(1)") << false << false
                                             << QByteArray() << QByteArray("%ONLCL0");
    QTest::newRow("error after output") << QByteArray("W \"part\" S P0=1/0") << true << false
                                        << QByteArray() << QByteArray("DIVZERO");
    QTest::newRow("unknown routine")
        << QByteArray("D ^NOSUCHRT") << false << false << QByteArray() << QByteArray("ZLINKFILE");
    // A line of over 9000 bytes is beyond the engine's limit and fails with INDRMAXLEN.
    QTest::newRow("longer than the engine takes")
        << "S P0=\"" + QByteArray(9000, 'x') + "\"" << false << false << QByteArray()
        << QByteArray("INDRMAXLEN");
    // The line's own $ETRAP clears $ECODE and sets P0, so its division by zero is handled and the
    // line succeeds with P0 "own".
    QTest::newRow("error trap of its own")
        << QByteArray("N $ET S $ET=\"S $EC=\"\"\"\",P0=\"\"own\"\"\" S X=1/0") << false << true
        << QByteArray("own") << QByteArray();
}

// Each line, whatever it does, leaves the connection in step: the next line answers.
void TestLineService::line() {
    QFETCH(QByteArray, line);
    QFETCH(bool, capture);
    QFETCH(bool, succeeds);
    QFETCH(QByteArray, p0);
    QFETCH(QByteArray, output);

    // Static, so all rows share one connection, opened on the first row only; each row runs after
    // the lines of the rows before it, including the failing ones.
    static RawLineClient client;
    static bool opened = client.open(m_server->port());
    QVERIFY(opened);
    // P0 is set first, so rows whose line does not set P0 expect "before".
    QCOMPARE(client.execute("S P0=\"before\"").value(0), QByteArray("0"));
    const QList<QByteArray> reply = client.execute(line, capture);
    QCOMPARE(reply.size(), 4);
    if (succeeds) {
        QVERIFY2(reply[0] == "0", reply[1].constData());
        QCOMPARE(reply[1], QByteArray());
        QCOMPARE(reply[3], output);
    } else {
        // A failure's code is a number other than 0, and nothing is captured for it.
        QVERIFY(reply[0] != "0");
        QVERIFY(reply[0].toLongLong() != 0);
        QVERIFY2(reply[1].contains(output), reply[1].constData());
        QCOMPARE(reply[3], QByteArray());
    }
    // Failing rows expect an empty P0, so a failed line returns no P0.
    QCOMPARE(reply[2], p0);
    // A local set in one line and read in the next shows the connection still answers in order.
    QCOMPARE(client.execute("S Y=\"in step\"").value(0), QByteArray("0"));
    QCOMPARE(client.execute("S P0=Y").value(2), QByteArray("in step"));
}

// The capture file is kept from line to line: each captured line answers with its own output
// only, after longer output, a failure, or a line that closed the capture device itself.
void TestLineService::captureHoldsOnlyItsOwnLine() {
    struct Step {
        QByteArray line;
        QByteArray code; // empty: any
        QByteArray output;
    };
    // Steps: 70000 bytes of output, then short output, no output, a failure after partial output,
    // and the capture device closed by the line itself; after each of these the next captured
    // output holds only its own line's text.
    const QList<Step> steps{
        {"F I=1:1:7000 W \"0123456789\"", "0", QByteArray("0123456789").repeated(7000)},
        {"W \"ab\"", "0", "ab"},
        {"S P0=1", "0", ""},
        {"W \"part\" S P0=1/0", {}, ""},
        {"W \"after\",!", "0", "after\n"},
        {"C $IO S P0=2", {}, ""},
        {"W \"again\"", "0", "again"},
    };
    RawLineClient client;
    QVERIFY(client.open(m_server->port()));
    for (const Step &step : steps) {
        const QList<QByteArray> reply = client.execute(step.line, true);
        QVERIFY2(reply.size() == 4, step.line.constData());
        // An empty code accepts any code, for the steps whose lines fail or close the device.
        if (!step.code.isEmpty())
            QCOMPARE(reply[0], step.code);
        QCOMPARE(reply[3], step.output);
    }
}

void TestLineService::haltEndsOnlyItsConnection() {
    RawLineClient bystander;
    QVERIFY(bystander.open(m_server->port()));
    RawLineClient client;
    QVERIFY(client.open(m_server->port()));
    // H ends the serving process, and the server closes only this connection.
    QVERIFY(client.sendFrame("X0S P0=1 H"));
    QVERIFY(client.closedByServer());
    // The bystander is still served, and the same client object can open a new connection.
    QCOMPARE(bystander.execute("S P0=3").value(2), QByteArray("3"));
    QVERIFY(client.open(m_server->port()));
}

void TestLineService::clientGoingAwayEndsItsProcess() {
    const QStringList before = servingProcesses();
    QString mine;
    {
        RawLineClient client;
        QVERIFY(client.open(m_server->port()));
        // The one mark not in before belongs to this client's serving process.
        for (const QString &mark : servingProcesses()) {
            if (!before.contains(mark))
                mine = mark;
        }
        QVERIFY(!mine.isEmpty());
        // A captured line makes the process use its capture file before the client goes away at
        // the end of the block.
        client.execute("S P0=1", true);
    }
    // Once the client is destroyed, its process must end and its mark disappear.
    QVERIFY(waitUntil([&] { return !servingProcesses().contains(mine); }));
}

void TestLineService::vanishedClientLeavesNothing_data() {
    // killed: SIGKILL to the serving process; else the client is destroyed while the run is still
    // open.
    QTest::addColumn<bool>("killed"); // the serving process, else the client closes
    QTest::newRow("client closes mid-run") << false;
    QTest::newRow("serving process killed mid-run") << true;
}

// A client gone in the middle of a run leaves no capture file and no run that may go on; its
// progress record stays for a while, marked with the time it goes. A killed process cleans
// nothing itself: the listener removes its file, the next run of any log-on marks its record.
void TestLineService::vanishedClientLeavesNothing() {
    QFETCH(bool, killed);
    // Each row has its own run name, so the two rows' progress records stay apart.
    const QByteArray run = killed ? "vanished-killed" : "vanished-closed";
    const QByteArray record = "^KWPRUN(\"1`0`DEMO\",\"" + run + "\")";
    qint64 pid = 0;
    QString capture;
    {
        RawLineClient client;
        QVERIFY(client.open(m_server->port()));
        // $J is the pid of the serving process, which also names its capture file.
        pid = client.execute("S P0=$J").value(2).toLongLong();
        capture = m_server->dir() + "/run/kwplsvc-" + QString::number(pid) + ".out";
        QVERIFY(QFile::exists(capture));
        for (int n = 0; n < 3; ++n) {
            // An F0 frame holds the run name's 8-character length field (the first 8 bytes of its
            // frame), the name, the sequence number padded to 8 digits and the line; sequence 2
            // becomes "00000002".
            QVERIFY(client.sendFrame("F0" + RawLineClient::frame(run).left(8) + run +
                                     QByteArray::number(n).rightJustified(8, '0') + "S P0=\"\""));
            QCOMPARE(client.readReply().value(0), QByteArray("0"));
        }
        // chopped(1) drops the closing parenthesis so ,"go" can be added as a further subscript;
        // while the run is open this "go" node exists.
        QCOMPARE(m_server->evaluate("S P0=$D(" + record.chopped(1) + ",\"go\"))"), QByteArray("1"));
        // SIGKILL cannot be caught, so the process runs no cleanup.
        if (killed)
            ::kill(pid_t(pid), SIGKILL);
    }
    QVERIFY(waitUntil([&] { return !ErpServerFixture::processAlive(pid); }));
    QVERIFY2(waitUntil([&] { return !QFile::exists(capture); }), qPrintable(capture));
    // Only after a kill does another run have to start, on a new connection, before the record is
    // marked.
    if (killed) {
        RawLineClient next;
        QVERIFY(next.open(m_server->port()));
        QVERIFY(next.sendFrame("F0" + RawLineClient::frame("next") + "00000000S P0=\"\""));
        QCOMPARE(next.readReply().value(0), QByteArray("0"));
    }
    QCOMPARE(m_server->evaluate("S P0=$D(" + record.chopped(1) + ",\"go\"))"), QByteArray("0"));
    // The progress record is a back-quoted string; three records, numbered 0 to 2, were taken.
    const QList<QByteArray> progress = m_server->global(record).split('`');
    QCOMPARE(progress.value(1), QByteArray("2")); // the last record taken, for a late question
    QVERIFY(progress.value(5).toLongLong() > 0);  // the time it goes
}

void TestLineService::recordsSentTogether_data() {
    QTest::addColumn<int>("records");
    // failing counts from 0 like the sequence numbers.
    QTest::addColumn<int>("failing"); // the record whose line fails, 0 for none
    QTest::newRow("a failing record among them") << 6 << 3;
    // 401 replies are more than one write of the server takes.
    QTest::newRow("more replies than one write takes") << 400 << 0;
}

// Records that arrive in one piece are answered in one write or a few; every reply comes, in
// order, and a line sent behind them is answered after them. A failing record's error follows
// the replies of the records before it; the ones after it are skipped.
void TestLineService::recordsSentTogether() {
    QFETCH(int, records);
    QFETCH(int, failing);
    const QByteArray run = "together-" + QByteArray::number(records);
    RawLineClient client;
    QVERIFY(client.open(m_server->port()));
    QByteArray all;
    // Records 0 to records inclusive are sent, records + 1 frames in all, followed by an X line.
    for (int n = 0; n <= records; ++n)
        all += RawLineClient::frame("F0" + RawLineClient::frame(run).left(8) + run +
                                    QByteArray::number(n).rightJustified(8, '0') +
                                    (failing && n == failing ? "S P0=1/0" : "S P0=\"\""));
    all += RawLineClient::frame("X0S P0=42");
    QVERIFY(client.sendRaw(all));
    for (int n = 0; n <= records; ++n) {
        const QList<QByteArray> reply = client.readReply();
        // Records before the failing one answer "0", the failing one a fixed error code, and those
        // after it "6" because they are skipped; with 6 and 3 the codes are 0, 0, 0, the error
        // code, 6, 6, 6.
        const QByteArray expected = !failing || n < failing ? "0"
                                    : n == failing          ? "150373210"
                                                            : "6";
        QVERIFY2(reply.value(0) == expected,
                 qPrintable(QString::number(n) + ": " + reply.join('|')));
    }
    // The X line sent behind the batch is answered after all its records.
    QCOMPARE(client.readReply().value(2), QByteArray("42"));
    const QList<QByteArray> progress =
        m_server->global("^KWPRUN(\"1`0`DEMO\",\"" + run + "\")").split('`');
    // The last record taken is the one before the failure, or the last record of the batch.
    QCOMPARE(progress.value(1), QByteArray::number(failing ? failing - 1 : records));
}

// The service marks a record taken together with the next one's start; the last of a batch is
// marked before its answer leaves, so whoever has the answer finds the mark.
void TestLineService::answeredRecordIsMarkedTaken() {
    const QByteArray run = "marked";
    RawLineClient client;
    QVERIFY(client.open(m_server->port()));
    // Both batches use one run name and start again at sequence 0.
    for (const int records : {3, 60}) {
        QByteArray all;
        for (int n = 0; n <= records; ++n)
            all += RawLineClient::frame("F0" + RawLineClient::frame(run).left(8) + run +
                                        QByteArray::number(n).rightJustified(8, '0') + "S P0=\"\"");
        QVERIFY(client.sendRaw(all));
        for (int n = 0; n <= records; ++n)
            QCOMPARE(client.readReply().value(0), QByteArray("0"));
        const QList<QByteArray> progress =
            m_server->global("^KWPRUN(\"1`0`DEMO\",\"" + run + "\")").split('`');
        // Right after the answers, piece 1 holds the last sequence number of the batch and piece 2
        // is empty.
        QCOMPARE(progress.mid(1, 2), (QList<QByteArray>{QByteArray::number(records), ""}));
    }
}

// The lines of a run share the connection's locals as X lines do, whatever their names, and
// cannot touch the service's bookkeeping of the run.
void TestLineService::recordLinesKeepTheirLocals() {
    const QByteArray run = "locals";
    // The second line sets n, q, run, seq and who to 7; the third sees their sum still 35 and
    // gives an empty P0, or "lost" if the service changed any of them.
    const QList<QByteArray> lines{"S P0=\"\"", "S (n,q,run,seq,who)=7 S P0=\"\"",
                                  "S P0=$S(n+q+run+seq+who=35:\"\",1:\"lost\")"};
    QByteArray all;
    for (int n = 0; n < lines.size(); ++n)
        all += RawLineClient::frame("F0" + RawLineClient::frame(run).left(8) + run +
                                    QByteArray::number(n).rightJustified(8, '0') + lines[n]);
    RawLineClient client;
    QVERIFY(client.open(m_server->port()));
    QVERIFY(client.sendRaw(all));
    for (int n = 0; n < lines.size(); ++n)
        QCOMPARE(client.readReply().mid(0, 3), (QList<QByteArray>{"0", "", ""}));
    // The locals of the run are still there for a later X line on the same connection.
    QCOMPARE(client.execute("S P0=seq").value(2), QByteArray("7"));
    const QList<QByteArray> progress =
        m_server->global("^KWPRUN(\"1`0`DEMO\",\"" + run + "\")").split('`');
    // Pieces 1 to 3 of the progress record are the last sequence number 2 and two empty pieces.
    QCOMPARE(progress.mid(1, 3), (QList<QByteArray>{"2", "", ""}));
}

void TestLineService::everyByteTravelsUnchanged() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    QByteArray inLiteral = all;
    // A quote inside an M string literal is written twice.
    inLiteral.replace('"', "\"\"");

    RawLineClient client;
    QVERIFY(client.open(m_server->port()));
    // All 256 byte values come back unchanged, both in P0 and in the captured output.
    const QList<QByteArray> reply = client.execute("S P0=\"" + inLiteral + "\" W P0", true);
    QCOMPARE(reply.value(0), QByteArray("0"));
    QCOMPARE(reply.value(2), all);
    QCOMPARE(reply.value(3), all);

    // Building the same string with $C(0) to $C(255) gives the same bytes, and $L counts 256 of
    // them, one character per byte.
    QByteArray codes = "S P0=\"\" F I=0:1:255 S P0=P0_$C(I)";
    QCOMPARE(client.execute(codes).value(2), all);
    QCOMPARE(client.execute("S P0=$L(P0)").value(2), QByteArray("256"));

    // An answer of almost the longest string; a line itself is limited to 8192 bytes.
    const QByteArray longest(1000000, '\xfc');
    // $J("",1000000) is a million spaces, and $TR turns each into $C(252).
    QCOMPARE(client.execute("S P0=$TR($J(\"\",1000000),\" \",$C(252))").value(2), longest);
    // P0 still holds the million bytes from the line before; writing them gives the same bytes as
    // captured output.
    QCOMPARE(client.execute("W P0 S P0=1", true).value(3), longest);
    // P0 and the output together exceed the longest reply: an error, and the line is known failed.
    const QList<QByteArray> tooLong =
        client.execute("S P0=$TR($J(\"\",1000000),\" \",$C(252)) W P0", true);
    // The failure text names MAXSTRLEN, and the next line still answers.
    QVERIFY(tooLong.value(1).contains("MAXSTRLEN"));
    QCOMPARE(client.execute("S P0=2").value(2), QByteArray("2"));
}

void TestLineService::localsLiveOnePerConnection() {
    RawLineClient first;
    RawLineClient second;
    QVERIFY(first.open(m_server->port()));
    QVERIFY(second.open(m_server->port()));
    // Each connection has its own locals: X set on the first is undefined on the second, and each
    // keeps its own value.
    QCOMPARE(first.execute("S X=\"first\",%=\"`\",P0=1").value(0), QByteArray("0"));
    QCOMPARE(second.execute("S P0=$D(X)").value(2), QByteArray("0"));
    QCOMPARE(second.execute("S X=\"second\"").value(0), QByteArray("0"));
    QCOMPARE(first.execute("S P0=X_%").value(2), QByteArray("first`"));
    QCOMPARE(second.execute("S P0=X").value(2), QByteArray("second"));
    // The service's own locals are out of a line's reach.
    QCOMPARE(first.execute("S P0=$D(%KWPS)_$D(%KWPC)").value(2), QByteArray("00"));
}

void TestLineService::msmPersonaShowsMsmVersion_data() {
    // persona is the letter sent in the greeting; output is the captured output the line must
    // give.
    QTest::addColumn<char>("persona");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("output");

    // The line writes P0 only when $ZV contains "MSM", so the output tells which version it saw.
    const QByteArray answering = "S P0=\"Antwort\" W:$F($ZV,\"MSM\") P0";
    QTest::newRow("answering line, msm") << 'M' << answering << QByteArray("Antwort");
    QTest::newRow("answering line, cache") << 'C' << answering << QByteArray();
    // The lower-case full name $zversion gets the MSM version too.
    QTest::newRow("full name, lower case")
        << 'M' << QByteArray("W $F($zversion,\"MSM\")>0") << QByteArray("1");
    // Inside string literals $ZV stays plain text.
    QTest::newRow("inside a literal")
        << 'M' << QByteArray("W \"$ZV\",\"$zversion\"") << QByteArray("$ZV$zversion");
    // After a literal with a doubled quote the line is read on correctly, and $E($ZV,1,3) gives
    // "MSM".
    QTest::newRow("after a literal")
        << 'M' << QByteArray("W \"a\"\"b\",$E($ZV,1,3)") << QByteArray("a\"bMSM");
    // $ZVX is not $ZV; it is left as it is and fails.
    QTest::newRow("other z-variable") << 'M' << QByteArray("W $ZVX") << QByteArray();
    // The log-on routine writes its answer only under the MSM persona.
    QTest::newRow("log-on, msm") << 'M' << QByteArray("D PASS^%ONLCL0(1,0,\"demo\") W \"|\",P0")
                                 << QByteArray();
    QTest::newRow("log-on, cache")
        << 'C' << QByteArray("D PASS^%ONLCL0(1,0,\"demo\")") << QByteArray();
}

void TestLineService::msmPersonaShowsMsmVersion() {
    QFETCH(char, persona);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, output);

    RawLineClient client;
    // open is given the persona letter for its greeting.
    QVERIFY(client.open(m_server->port(), persona));
    const QList<QByteArray> reply = client.execute(line, true);
    if (line == "W $ZVX") {
        QVERIFY(reply.value(0) != "0"); // not a variable: left alone, and an error
        return;
    }
    QCOMPARE(reply.value(0), QByteArray("0"));
    // For log-on rows P0 starts with "DEMO`"; under MSM the output is the routine's answer, then
    // "|" and P0 written by the line, so the answer appears twice.
    if (line.startsWith("D PASS")) {
        const QByteArray answer = reply[2];
        QVERIFY(answer.startsWith("DEMO`"));
        QCOMPARE(reply[3], persona == 'M' ? answer + "|" + answer : QByteArray());
        return;
    }
    QCOMPARE(reply[3], output);
    // A plain $ZV in P0 contains "MSM" only under the MSM persona.
    const QList<QByteArray> version = client.execute("S P0=$ZV");
    QCOMPARE(version.value(2).contains("MSM"), persona == 'M');
}

void TestLineService::peerOutsideAllowListIsRefused() {
    // A second listener on the same database whose allow-list lacks loopback.
    QFile conf(m_server->dir() + "/kwplsvc.conf");
    QVERIFY(conf.open(QIODevice::ReadOnly));
    QByteArray text = conf.readAll();
    // A free port keeps the second listener from clashing with the shared one.
    const quint16 port = ErpServerFixture::freePort();
    text.replace("port=" + QByteArray::number(m_server->port()),
                 "port=" + QByteArray::number(port));
    // Its own pid and stop files keep the second listener from touching those of the shared one.
    text.replace("kwplsvc.pid", "other.pid").replace("kwplsvc.stop", "other.stop");
    // Neither allowed address is loopback, so the test's connection from loopback is outside the
    // list.
    text += "allow=10.255.255.1\nallow=192.0.2.*\n";
    const QString otherConf = m_server->dir() + "/other.conf";
    QFile out(otherConf);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();

    const QString script = ErpServerFixture::sourceDir() + "/gateway/mumps/kwplsvc";
    QProcess start;
    start.start(script, {"start", otherConf});
    QVERIFY(start.waitForFinished(30000));
    // The start script must exit with 0; its error output is shown otherwise.
    QVERIFY2(start.exitCode() == 0, start.readAllStandardError().constData());

    RawLineClient client;
    // The refused client gets code 3 with "nicht erlaubt" without sending a greeting, and the
    // server then closes the connection.
    const bool connected = client.connectTo(port);
    QVERIFY(connected);
    const QList<QByteArray> reply = client.readReply();
    QCOMPARE(reply.value(0), QByteArray("3"));
    QVERIFY(reply.value(1).contains("nicht erlaubt"));
    QVERIFY(client.closedByServer());

    QProcess stop;
    stop.start(script, {"stop", otherConf});
    QVERIFY(stop.waitForFinished(30000));
    QCOMPARE(stop.exitCode(), 0);
    // After the stop script the second listener's pid file is gone.
    QVERIFY(!QFile::exists(m_server->dir() + "/other.pid"));
}

void TestLineService::stopFlagStopsListener() {
    // A server of its own, so the shared one keeps running for the other tests.
    ErpServerFixture server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    const qint64 pid = server.pid();
    // Creating the empty stop file is enough; the listener must end within 10 seconds, removing
    // its pid file and the flag.
    QFile flag(server.dir() + "/kwplsvc.stop");
    QVERIFY(flag.open(QIODevice::WriteOnly));
    flag.close();
    QVERIFY(waitUntil([&] { return !ErpServerFixture::processAlive(pid); }, 10000));
    QVERIFY(!QFile::exists(server.dir() + "/kwplsvc.pid"));
    QVERIFY(!flag.exists());
    RawLineClient client;
    // Nothing listens on the port any more, so connecting fails within 1000 ms.
    QVERIFY(!client.connectTo(server.port(), 1000));
}

void TestLineService::killedServerStartsAgainWithItsData() {
    ErpServerFixture server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    // The data is written before the kill, so it must come back after the restart.
    QVERIFY(server.setGlobal("^KEEP(1)", "kept"));
    RawLineClient connected;
    QVERIFY(connected.open(server.port()));
    server.kill();
    QVERIFY(connected.closedByServer());

    QProcess start;
    // Starting again on the same folder and port must succeed and find the data.
    start.start(ErpServerFixture::sourceDir() + "/demo/erp-server",
                {"start", "--dir", server.dir(), "--port", QString::number(server.port())});
    QVERIFY(start.waitForFinished(60000));
    QVERIFY2(start.exitCode() == 0, start.readAllStandardError().constData());
    QCOMPARE(server.global("^KEEP(1)"), QByteArray("kept"));
}

void TestLineService::startingAgainKeepsRunningServer() {
    RawLineClient connected;
    QVERIFY(connected.open(m_server->port()));
    // KEEP is a local of this connection; it survives only if the running server is left alone.
    QVERIFY(connected.execute("S KEEP=1").value(0) == "0");
    QProcess start;
    start.start(ErpServerFixture::sourceDir() + "/demo/erp-server",
                {"start", "--dir", m_server->dir(), "--port", QString::number(m_server->port())});
    QVERIFY(start.waitForFinished(60000));
    QCOMPARE(start.exitCode(), 0);
    // Start prints the pid of the listener already running, which is the shared server's.
    QCOMPARE(start.readAllStandardOutput().trimmed().toLongLong(), m_server->pid());
    QCOMPARE(connected.execute("S P0=KEEP").value(2), QByteArray("1"));
}

namespace {
// A request of the record of completed runs: "D", the operation and its fields.
QByteArray runRecord(char operation, const QList<QByteArray> &fields) {
    // "D", the operation and each field as a frame: runRecord('?', {"202403", "3"}) is "D?"
    // followed by the frames of "202403" and "3".
    QByteArray request = QByteArray("D") + operation;
    for (const QByteArray &field : fields)
        request += RawLineClient::frame(field);
    return request;
}
} // namespace

void TestLineService::recordOfCompletedRuns_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("code");
    // Period, clients, number of records, time, workstation and text of a completed run.
    const QList<QByteArray> note{"202403", "3,999", "12", "2024-03-15 14:30:12", "PC1", "Demo"};
    QTest::newRow("note") << runRecord('+', note) << QByteArray("0");
    QTest::newRow("a field missing") << runRecord('+', note.mid(1)) << QByteArray("1");
    // chopped(1) drops the last byte, so the last field's frame falls short of its length.
    QTest::newRow("fields that do not fill the frame")
        << runRecord('?', {"202403", "3"}).chopped(1) << QByteArray("1");
    // Clients must be numbers, the period may not contain a back-quote, and the number of records
    // must be a number; each is refused with code 1.
    QTest::newRow("clients that are no numbers")
        << runRecord('?', {"202403", "3) or (1"}) << QByteArray("1");
    QTest::newRow("a back-quote in the period")
        << runRecord('?', {"2024`03", "3"}) << QByteArray("1");
    QTest::newRow("records that are no number")
        << runRecord('+', {"202403", "3", "viele", "", "PC1", "Demo"}) << QByteArray("1");
    // A request of only "D" has no operation and is refused.
    QTest::newRow("no operation") << QByteArray("D") << QByteArray("1");
}

void TestLineService::recordOfCompletedRuns() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, code);
    RawLineClient clerk;
    QVERIFY(clerk.open(m_server->port()));
    QVERIFY(clerk.sendFrame(request));
    QCOMPARE(clerk.readReply().value(0), code);
    if (code != "0")
        return;
    // Any workstation of the company and branch reads it, with the log-on's user and
    // the texts as data; another branch does not.
    RawLineClient other;
    QVERIFY(other.open(m_server->port()));
    QVERIFY(other.sendFrame(runRecord('?', {"202403", "999"})));
    // Asking for client 999 finds the note made for "3,999"; its first line is split at
    // back-quotes, and piece 0 is left out of the comparison.
    const QList<QByteArray> pieces = other.readReply().value(2).split('\n').value(0).split('`');
    QCOMPARE(pieces.mid(1), (QList<QByteArray>{"1", "0", "DEMO", "Demo", "PC1", "12",
                                               "2024-03-15 14:30:12", "202403", "3,999"}));
    // After a log-on to branch 1 the same question answers code 0 with no lines.
    QCOMPARE(other.logOn("1", "1", "demo").value(0), QByteArray("0"));
    QVERIFY(other.sendFrame(runRecord('?', {"202403", "3,999"})));
    const QList<QByteArray> branch1 = other.readReply();
    QCOMPARE(branch1.value(0), QByteArray("0"));
    QCOMPARE(branch1.value(2), QByteArray());
}

void TestLineService::recordKeepsItsDays() {
    RawLineClient anonymous; // nothing before a log-on
    QVERIFY(anonymous.greet(m_server->port()));
    QVERIFY(anonymous.sendFrame(runRecord('?', {"202401", "3"})));
    // Code 5 answers before any log-on.
    QCOMPARE(anonymous.readReply().value(0), QByteArray("5"));
    // A note of 1970 is past any time: not answered, and gone at the next note.
    QVERIFY(
        m_server->setGlobal("^KWPDONE(0)", "1`1`0`DEMO`Alt`PC0`5`1970-01-01 00:00:01`202401`3"));
    QVERIFY(m_server->setGlobal("^KWPDONE(\"i\",1,0,202401,3,0)", ""));
    RawLineClient clerk;
    QVERIFY(clerk.open(m_server->port()));
    QVERIFY(clerk.sendFrame(runRecord('?', {"202401", "3"})));
    // The old note is not answered.
    QCOMPARE(clerk.readReply().value(2), QByteArray());
    // Making a new note removes both the old note and its index entry, so both $D values are 0.
    QVERIFY(clerk.sendFrame(
        runRecord('+', {"202402", "3", "1", "2024-02-15 10:00:00", "PC1", "Demo"})));
    QCOMPARE(clerk.readReply().value(0), QByteArray("0"));
    QCOMPARE(m_server->evaluate("S P0=$D(^KWPDONE(0))_$D(^KWPDONE(\"i\",1,0,202401))"),
             QByteArray("00"));
}

QTEST_GUILESS_MAIN(TestLineService)
#include "tst_lineservice.moc"
