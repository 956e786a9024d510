/*
 * Tests the command channel, meaning log-on, connect, ServerExecute and disconnect, for both
 * server kinds, using the cache-kind CacheControl and the MSM-kind MsmClient, against a live
 * server started by ErpServerFixture. initTestCase starts one fixture for the whole run and writes
 * the profiles "cache" and "msm" into a temporary profile folder. init and cleanup give every test
 * function a fresh RecordedMessages and ErpServer, so message counts always start at zero. Most
 * tests log on through connectKind, run lines through the gateway, then check the answer, the
 * recorded messages and whether logon().Connected survived. Others build their own LogonRecord
 * through connectProfile, drive the clients directly, or run the kwpctl executable.
 */
#include "gateway/CacheControl.h"
#include "gateway/ErpServer.h"
#include "gateway/MsmClient.h"
#include "gateway/ServerConnect.h"
#include "tests/support/ErpServerFixture.h"
#include "tests/support/RecordedMessages.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The command channel of both server kinds against the real GT.M line service.
class TestServerExecute : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answeringLine_data();
    void answeringLine();
    void passwordCheckAnswersAlike();
    void failingLine_data();
    void failingLine();
    void msmLineWritingNothing();
    void localsPerConnection();
    void overlongLine();
    void unencodableLine_data();
    void unencodableLine();
    void cannotConnect_data();
    void cannotConnect();
    void failedReconnectClosesCache();
    void controlRoles();
    void emptyConnectionString();
    void disconnect_data();
    void disconnect();
    void killedServingProcess_data();
    void killedServingProcess();
    void answerTimeout_data();
    void answerTimeout();
    void silentListener();
    void kwpctlExec_data();
    void kwpctlExec();
    void stoppedServer();

private:
    // Writes name.mco into the test's profile folder, the folder initTestCase puts into
    // m_settings, so a profile of that name can be read afterwards.
    void writeProfile(const QString &name, const QByteArray &content);
    // Logs the session's server on to the profile of that kind as the demo user.
    void connectKind(const QString &kind);
    // The profile's server connected in a log-on record of the test's own, not logged on.
    Result<void> connectProfile(LogonRecord &logon, const QString &profile);
    ErpServer &gw() { return *m_gateway; }
    // Downcasts the current connection without a check, so it is only valid after a cache-kind
    // log-on; failingLine calls it only in that branch.
    const CacheControl &cache() {
        return static_cast<const CacheControl &>(*gw().logon().connection);
    }

    // One profile folder for all tests, removed when the test object goes away.
    QTemporaryDir m_profiles;
    std::unique_ptr<ErpServerFixture> m_server;
    // Recreated for each test function in init; m_gateway is built on *m_messages, which is why
    // cleanup resets the gateway before the messages.
    std::unique_ptr<RecordedMessages> m_messages;
    std::unique_ptr<ErpServer> m_gateway;
    GatewaySettings m_settings;
};

namespace {
// The title that every reported failing line carries in these tests.
const QString invalid = QStringLiteral("Ungültige Anfrage");
// The fixed text of a failing MSM line's message; for that kind the server's error appears in the
// details instead (see failingLine).
const QString msmText =
    QStringLiteral("Ungültige Anfrage. Anfrage mit anderer Eingabe wiederholen!");

// Sets P0 to the expression and, under the postconditional $F($ZV,"MSM"), also writes P0, so the
// same line yields its value on both kinds: an MSM answer is what the line writes
// (msmLineWritingNothing answers empty), and the cache kind reads P0.
QString answering(const QString &expression) {
    return QStringLiteral("S P0=") + expression + QStringLiteral(" W:$F($ZV,\"MSM\") P0");
}
} // namespace

void TestServerExecute::writeProfile(const QString &name, const QByteArray &content) {
    QFile file(m_profiles.path() + QLatin1Char('/') + name + QStringLiteral(".mco"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Clears windir and KWP_PROFILE_DIR in this process before any profile is read; kwpctlExec hands
// KWP_PROFILE_DIR to its child process explicitly instead.
void TestServerExecute::initTestCase() {
    qunsetenv("windir");
    qunsetenv("KWP_PROFILE_DIR");
    m_settings.profileDirectory = m_profiles.path();
    m_server = std::make_unique<ErpServerFixture>();
    // Without a running fixture every later test would fail, so the fixture's own error text is
    // shown here.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    QVERIFY(m_server->writeProfile(m_profiles.path(), QStringLiteral("cache"),
                                   ErpServerFixture::ProfileKind::Cache));
    QVERIFY(m_server->writeProfile(m_profiles.path(), QStringLiteral("msm"),
                                   ErpServerFixture::ProfileKind::Msm));
}

void TestServerExecute::init() {
    m_messages = std::make_unique<RecordedMessages>();
    m_gateway = std::make_unique<ErpServer>(*m_messages, m_settings);
}

void TestServerExecute::cleanup() {
    m_gateway.reset();
    m_messages.reset();
}

// The kind doubles as the profile name, so the kind the server reports must match the name: the
// "cache" and "msm" profiles must be written with their matching ProfileKind.
void TestServerExecute::connectKind(const QString &kind) {
    // The service runs lines only for a connection that logged on.
    const LogonResult logon = gw().LogOn(ErpServerFixture::demoUser(kind));
    QVERIFY2(logon.ok(), qPrintable(logon.ok() ? QString() : logon.failure().details));
    QCOMPARE(serverKindText(gw().logon().ServerKind), kind);
    QVERIFY(gw().logon().Connected);
    QCOMPARE(gw().logon().UserId, QStringLiteral("DEMO"));
}

// Reads and connects only, without a log-on; a profile that cannot be read returns its failure
// unchanged, and ConnectServer is not called.
Result<void> TestServerExecute::connectProfile(LogonRecord &logon, const QString &profile) {
    const Result<ServerProfile> server = ReadServerProfile(logon, gw().settings(), profile);
    if (!server)
        return server.failure();
    return ConnectServer(logon, *server, gw().settings());
}

void TestServerExecute::answeringLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    // Each row's line goes through answering, except the password row, which is an ordinary line
    // of its own.
    QTest::newRow("number") << answering("1+1") << "2";
    QTest::newRow("empty") << answering("\"\"") << "";
    QTest::newRow("umlauts and sharp s") << answering("\"Jürgen Größe ÄÖÜ\"") << "Jürgen Größe ÄÖÜ";
    // Inside an M string a doubled quote stands for one quote, so the literal a""b`c``""" answers
    // a"b`c``"; back-quotes must come back unchanged.
    QTest::newRow("quotes and back-quotes") << answering("\"a\"\"b`c``\"\"\"") << "a\"b`c``\"";
    QTest::newRow("bytes above 127") << answering("$C(128,164,252,255)") << "€¤üÿ";
    QTest::newRow("line feed inside") << answering("\"a\"_$C(10)_\"b\"") << "a\nb";
    QTest::newRow("long answer") << answering("$J(\"\",5000)_\"x\"")
                                 << QString(5000, QLatin1Char(' ')) + "x";
    // Checks an answer of 500,000 spaces plus one non-ASCII character, which is far larger than
    // the other answers.
    QTest::newRow("answer of half a megabyte")
        << answering("$J(\"\",500000)_\"ü\"") << QString(500000, QLatin1Char(' ')) + "ü";
    // A rejected password is not a failed line: the check answers an empty text, with no message.
    QTest::newRow("rejected password") << "D PASS^%ONLCL0(1,0,\"falsch\")"
                                       << "";
}

// Every row runs on both kinds, with a logout after each so the next connectKind starts from a
// fresh log-on; messages must stay empty across both kinds.
void TestServerExecute::answeringLine() {
    QFETCH(QString, line);
    QFETCH(QString, expected);
    for (const QString &kind : {QStringLiteral("cache"), QStringLiteral("msm")}) {
        connectKind(kind);
        const ServerAnswer answer = gw().ServerExecute(line);
        QVERIFY2(answer.ok(), qPrintable(answer.ok() ? QString()
                                                     : kind + ": " + answer.failure().text + " " +
                                                           answer.failure().details));
        QCOMPARE(*answer, expected);
        gw().ServerLogout();
    }
    QVERIFY(m_messages->messages.isEmpty());
}

// Answers are collected in the order cache log-on, cache %, msm log-on, msm %, so indices 2 and 3
// must equal 0 and 1 for both kinds to answer alike.
void TestServerExecute::passwordCheckAnswersAlike() {
    QStringList answers;
    for (const QString &kind : {QStringLiteral("cache"), QStringLiteral("msm")}) {
        LogonRecord logon;
        QVERIFY(connectProfile(logon, kind).ok());
        answers << logon.connection
                       ->logOn(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("demo"))
                       .valueOr(QString());
        // The log-on context lives on in the connection: % holds the back-quote.
        answers << logon.connection->run(answering(QStringLiteral("%"))).valueOr(QString());
        ServerDisconnect(logon);
    }
    QVERIFY(m_messages->messages.isEmpty());
    // A log-on answer has a non-empty part before its first back-quote and exactly three
    // back-quotes in all.
    QVERIFY2(!answers[0].section(QLatin1Char('`'), 0, 0).isEmpty(), qPrintable(answers[0]));
    QCOMPARE(answers[0].count(QLatin1Char('`')), 3);
    QCOMPARE(answers[1], QStringLiteral("`"));
    QCOMPARE(answers[2], answers[0]);
    QCOMPARE(answers[3], answers[1]);
}

// serverError must appear in the message text for cache and in the details for msm; the empty
// value for the broken quote accepts any text, because every text contains the empty string.
void TestServerExecute::failingLine_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("serverError");

    QTest::newRow("cache: division by zero") << "cache"
                                             << "S P0=1/0"
                                             << "DIVZERO";
    QTest::newRow("cache: undefined local") << "cache" << answering("NOSUCHLOCAL") << "UNDEF";
    QTest::newRow("cache: broken quote") << "cache"
                                         << "S P0=\"a\"b\""
                                         << "";
    QTest::newRow("msm: division by zero") << "msm" << answering("1/0") << "DIVZERO";
    QTest::newRow("msm: missing routine") << "msm"
                                          << "D ^NOSUCHRTN"
                                          << "ZLINKFILE";
}

// P0 is set to "stale" first, so a failing line that handed back the previous P0 would show up
// when the repeated line is expected to yield an empty value.
void TestServerExecute::failingLine() {
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QFETCH(QString, serverError);

    connectKind(kind);
    QVERIFY(gw().ServerExecute(QStringLiteral("S P0=\"stale\"")).ok());
    const ServerAnswer answer = gw().ServerExecute(line);
    QVERIFY(!answer.ok());
    QCOMPARE(gw().ServerExecute(line).valueOr(QString()), QString());
    // Two messages, because the failing line ran twice.
    QCOMPARE(m_messages->messages.size(), 2);
    const UserMessage message = m_messages->messages.first();
    QCOMPARE(message.title, invalid);
    if (kind == QLatin1String("msm")) {
        QCOMPARE(message.text, msmText);
        QVERIFY2(message.details.contains(serverError), qPrintable(message.details));
    } else {
        QVERIFY(cache().errorCode() != 0);
        QCOMPARE(message.text, cache().errorText());
        QVERIFY2(message.text.contains(serverError), qPrintable(message.text));
    }
    // A failed line leaves the connection as it was.
    QVERIFY(gw().logon().Connected);
    QCOMPARE(gw().ServerExecute(answering(QStringLiteral("\"still here\""))).valueOr(QString()),
             QStringLiteral("still here"));
}

// A line that writes nothing succeeds with an empty answer and reports nothing.
void TestServerExecute::msmLineWritingNothing() {
    connectKind(QStringLiteral("msm"));
    const ServerAnswer answer = gw().ServerExecute(QStringLiteral("S X=1"));
    QVERIFY(answer.ok());
    QVERIFY(answer->isEmpty());
    QVERIFY(m_messages->messages.isEmpty());
}

// Two MSM connections in one namespace: a local set in the first is undefined in the second ($D
// gives 0), while the first still reads its own value; a cache-kind connection to the same port
// sees nothing either.
void TestServerExecute::localsPerConnection() {
    const QString port = QString::number(m_server->port());
    MsmClient first(QStringLiteral("127.0.0.1"), port, QStringLiteral("KORVEX"));
    MsmClient second(QStringLiteral("127.0.0.1"), port, QStringLiteral("KORVEX"));
    QVERIFY2(first.Login(), qPrintable(first.errorText()));
    QVERIFY2(second.Login(), qPrintable(second.errorText()));
    const QString one = QStringLiteral("1"), zero = QStringLiteral("0"),
                  demo = QStringLiteral("demo");
    QVERIFY(first.logOn(one, zero, demo).ok() && second.logOn(one, zero, demo).ok());
    QString written;
    QVERIFY(first.Xecute(QStringLiteral("S KWPX=\"eins\""), written));
    QVERIFY(second.Xecute(QStringLiteral("W $D(KWPX)"), written));
    QCOMPARE(written, QStringLiteral("0"));
    QVERIFY(first.Xecute(QStringLiteral("W KWPX"), written));
    QCOMPARE(written, QStringLiteral("eins"));

    CacheControl control;
    // The cache kind takes its server as CN_IPTCP:host[port]; controlRoles shows that a plain
    // host:port is refused.
    control.setServer(QStringLiteral("CN_IPTCP:127.0.0.1[%1]").arg(port));
    control.setNameSpace(QStringLiteral("KORVEX"));
    QCOMPARE(control.errorCode(), 0);
    QVERIFY(control.logOn(one, zero, demo).ok());
    control.execute(QStringLiteral("S P0=$D(KWPX)"));
    QCOMPARE(control.errorCode(), 0);
    QCOMPARE(control.P0(), QStringLiteral("0"));
}

// 1,100,000 characters, refused with a "zu lang" text before anything is sent.
void TestServerExecute::overlongLine() {
    connectKind(QStringLiteral("cache"));
    const QString line = QStringLiteral("S X=\"%1\"").arg(QString(1100000, QLatin1Char('a')));
    const ServerAnswer answer = gw().ServerExecute(line);
    QVERIFY(!answer.ok());
    QVERIFY2(answer.failure().text.contains(QStringLiteral("zu lang")),
             qPrintable(answer.failure().text));
    // Refused before sending: the connection is still in step.
    QVERIFY(gw().logon().Connected);
    QCOMPARE(gw().ServerExecute(answering(QStringLiteral("3"))).valueOr(QString()),
             QStringLiteral("3"));
}

// named is the code point that the message must name, given that the character has no encoding in
// the charset.
void TestServerExecute::unencodableLine_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("cache: Polish l") << "cache"
                                     << "windows-1252"
                                     << "Łódź"
                                     << "U+0141";
    QTest::newRow("msm: emoji") << "msm"
                                << "windows-1252"
                                << "\U0001F600"
                                << "U+1F600";
    QTest::newRow("cache: euro in latin1") << "cache"
                                           << "iso-8859-1"
                                           << "5 €"
                                           << "U+20AC";
}

// The charset is set before the log-on, so the connection uses it from its start.
void TestServerExecute::unencodableLine() {
    QFETCH(QString, kind);
    QFETCH(QString, charset);
    QFETCH(QString, text);
    QFETCH(QString, named);

    gw().settings().charset = charset;
    connectKind(kind);
    const ServerAnswer answer =
        gw().ServerExecute(QStringLiteral("S ^KWPTEST(\"enc\")=\"%1\"").arg(text));
    QVERIFY(!answer.ok());
    QCOMPARE(m_messages->messages.size(), 1);
    const UserMessage message = m_messages->messages.first();
    QVERIFY2((message.text + message.details).contains(named), qPrintable(message.text));
    // A lossy conversion would have stored a question mark in the global, so a '?' there means the
    // line was sent after all.
    QVERIFY(!m_server->global("^KWPTEST(\"enc\")").contains('?'));
    // Nothing was sent, the connection is still open.
    QVERIFY(gw().logon().Connected);
    QCOMPARE(gw().ServerExecute(answering(QStringLiteral("\"ä\""))).valueOr(QString()),
             QStringLiteral("ä"));
}

// Cache profiles use a [CACHE] section with SERVERCACHE, PORTCACHE and NAMESPACE; MSM profiles use
// plain MSMHOST, MSMPORT and MSMNAMESPACE keys.
void TestServerExecute::cannotConnect_data() {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("expected");

    const QByteArray port = QByteArray::number(m_server->port());
    QTest::newRow("cache: unknown namespace")
        << "[CACHE]\nSERVERCACHE=127.0.0.1\nPORTCACHE=" + port + "\nNAMESPACE=NOPE\n"
        << "NOPE";
    QTest::newRow("msm: unknown namespace")
        << "MSMHOST=127.0.0.1\nMSMPORT=" + port + "\nMSMNAMESPACE=NOPE\n"
        << "NOPE";
    QTest::newRow("cache: missing host") << QByteArray("[CACHE]\n") << "Rechner";
    // Nothing listens on port 1 of the loopback address, so the connection is refused.
    QTest::newRow("msm: nobody listening")
        << QByteArray("MSMHOST=127.0.0.1\nMSMPORT=1\n") << "nicht hergestellt";
    // The .invalid top-level domain is reserved and never resolves.
    QTest::newRow("cache: unknown host")
        << QByteArray("[CACHE]\nSERVERCACHE=no.such.host.invalid\n") << "nicht hergestellt";
}

// A failed log-on returns its error and records no message; only the later line without a
// connection is reported.
void TestServerExecute::cannotConnect() {
    QFETCH(QByteArray, profile);
    QFETCH(QString, expected);

    writeProfile(QStringLiteral("bad"), profile);
    const LogonResult logon = gw().LogOn(ErpServerFixture::demoUser(QStringLiteral("bad")));
    QVERIFY(!logon.ok());
    const QString error = logon.failure().text + QLatin1Char(' ') + logon.failure().details;
    QVERIFY2(error.contains(expected), qPrintable(error));
    QVERIFY(!gw().logon().Connected);
    QVERIFY(m_messages->messages.isEmpty());

    // A line without a connection fails inside the component and is reported.
    QVERIFY(!gw().ServerExecute(QStringLiteral("S P0=1")).ok());
    QCOMPARE(m_messages->messages.size(), 1);
    QCOMPARE(m_messages->messages.first().title, invalid);
}

// Reconnecting an open record with a namespace the server does not know must fail, name that
// namespace, and leave the record marked not connected.
void TestServerExecute::failedReconnectClosesCache() {
    LogonRecord logon;
    QVERIFY(connectProfile(logon, QStringLiteral("cache")).ok());
    QVERIFY(logon.Connected);
    logon.NamespaceName = QStringLiteral("NOPE");
    const Result<void> again = CacheConnect(logon, gw().settings());
    QVERIFY(!again.ok());
    const QString error = withDetails(again.failure().text, again.failure().details);
    QVERIFY2(error.contains(QStringLiteral("NOPE")), qPrintable(error));
    QVERIFY(!logon.Connected);
}

// Setting the namespace before the server raises no error; the connection opens once both are set.
void TestServerExecute::controlRoles() {
    const QString server = QStringLiteral("CN_IPTCP:127.0.0.1[%1]").arg(m_server->port());
    CacheControl control;
    control.setNameSpace(QStringLiteral("NOPE"));
    control.setServer(server);
    QCOMPARE(control.errorCode(), 0);
    control.setNameSpace(QStringLiteral("KORVEX"));
    QCOMPARE(control.errorCode(), 0);
    const auto logOn = [&control] {
        return control.logOn(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("demo")).ok();
    };
    QVERIFY(logOn());
    // $J is the serving process's id, which later shows whether a connection is new.
    control.execute(QStringLiteral("S P0=$J"));
    const QString firstProcess = control.P0();
    QVERIFY(!firstProcess.isEmpty());

    // Writing the namespace again opens a fresh connection with fresh locals.
    control.execute(QStringLiteral("S KWPY=1"));
    control.setNameSpace(QStringLiteral("KORVEX"));
    QVERIFY(logOn());
    control.execute(QStringLiteral("S P0=$D(KWPY)_\"/\"_$J"));
    QCOMPARE(control.errorCode(), 0);
    // "0/" at the start means KWPY is undefined in the new connection, and a different $J means a
    // different serving process.
    QVERIFY(control.P0().startsWith(QLatin1String("0/")));
    QVERIFY(control.P0() != QStringLiteral("0/") + firstProcess);

    // An empty server leaves nothing to run on, so execute reports NotConnected; a server text
    // without the CN_IPTCP form is rejected at once with BadServerText.
    control.setServer(QString());
    control.execute(QStringLiteral("S P0=1"));
    QCOMPARE(control.errorCode(), int(CacheControl::NotConnected));
    control.setServer(QStringLiteral("127.0.0.1:1972"));
    QCOMPARE(control.errorCode(), int(CacheControl::BadServerText));
}

// After the connection string is cleared, CacheConnect fails but keeps the same connection object,
// which still answers lines.
void TestServerExecute::emptyConnectionString() {
    LogonRecord logon;
    QVERIFY(connectProfile(logon, QStringLiteral("cache")).ok());
    const ErpConnection *control = logon.connection.get();
    QVERIFY(
        logon.connection->logOn(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("demo"))
            .ok());
    logon.ConnectionString.clear();
    QVERIFY(!CacheConnect(logon, gw().settings()).ok());
    QCOMPARE(logon.connection.get(), control);
    QCOMPARE(logon.connection->run(answering(QStringLiteral("7"))).valueOr(QString()),
             QStringLiteral("7"));
}

void TestServerExecute::disconnect_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("cache") << "cache";
    QTest::newRow("msm") << "msm";
}

// release takes the log-on record out of the gateway so ServerDisconnect can be called on it
// directly; adopt hands it back in its closed state.
void TestServerExecute::disconnect() {
    QFETCH(QString, kind);
    connectKind(kind);
    LogonRecord logon = gw().release();
    // With Connected false nothing is closed.
    logon.Connected = false;
    ServerDisconnect(logon);
    QCOMPARE(logon.connection->run(answering(QStringLiteral("5"))).valueOr(QString()),
             QStringLiteral("5"));
    logon.Connected = true;
    ServerDisconnect(logon);
    QVERIFY(!logon.Connected);
    // A second ServerDisconnect on a record that is already closed must be harmless before the
    // record is adopted.
    ServerDisconnect(logon);
    gw().adopt(std::move(logon));
    QVERIFY(!gw().ServerExecute(QStringLiteral("S P0=1")).ok());
    QCOMPARE(m_messages->messages.size(), 1);
    QCOMPARE(m_messages->messages.first().title, invalid);
}

// Reuses the two rows of disconnect, cache and msm.
void TestServerExecute::killedServingProcess_data() {
    disconnect_data();
}

// The pid read through $J belongs to the process serving this connection; killing it must surface
// as one message containing "abgebrochen" and must clear Connected.
void TestServerExecute::killedServingProcess() {
    QFETCH(QString, kind);
    connectKind(kind);
    const qint64 pid =
        gw().ServerExecute(answering(QStringLiteral("$J"))).valueOr(QString()).toLongLong();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    const ServerAnswer answer = gw().ServerExecute(answering(QStringLiteral("1")));
    QVERIFY(!answer.ok());
    QVERIFY(!gw().logon().Connected);
    QCOMPARE(m_messages->messages.size(), 1);
    const UserMessage message = m_messages->messages.first();
    QVERIFY2((message.text + message.details).contains(QStringLiteral("abgebrochen")),
             qPrintable(message.text + message.details));
    // A new log-on gets a fresh connection.
    connectKind(kind);
    QCOMPARE(gw().ServerExecute(answering(QStringLiteral("2"))).valueOr(QString()),
             QStringLiteral("2"));
}

void TestServerExecute::answerTimeout_data() {
    disconnect_data();
}

// With a 300 ms limit, "H 3", which hangs for three seconds, cannot answer in time; the gateway
// must report "nicht innerhalb" and drop the connection.
void TestServerExecute::answerTimeout() {
    QFETCH(QString, kind);
    gw().settings().answerTimeoutMs = 300;
    connectKind(kind);
    const ServerAnswer answer = gw().ServerExecute(QStringLiteral("H 3"));
    QVERIFY(!answer.ok());
    QVERIFY(!gw().logon().Connected);
    const UserMessage message = m_messages->messages.value(0);
    QVERIFY2((message.text + message.details).contains(QStringLiteral("nicht innerhalb")),
             qPrintable(message.text + message.details));
    // The late answer must never be taken for the answer of a later line.
    QVERIFY(!gw().ServerExecute(answering(QStringLiteral("1"))).ok());
}

// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back.
void TestServerExecute::silentListener() {
    // A socket that accepts connections in its backlog but never says a word.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // A backlog of 4 lets the kernel complete both connections without accept, so each connect
    // succeeds but no greeting ever arrives.
    QCOMPARE(::listen(listener, 4), 0);
    socklen_t size = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
    const QByteArray port = QByteArray::number(ntohs(address.sin_port));

    // Both kinds must give up after the 300 ms connect timeout with "nicht beantwortet"; the
    // listener is closed only after both attempts are done.
    gw().settings().connectTimeoutMs = 300;
    writeProfile(QStringLiteral("silent"),
                 "[CACHE]\nSERVERCACHE=127.0.0.1\nPORTCACHE=" + port + "\n");
    writeProfile(QStringLiteral("silentm"), "MSMHOST=127.0.0.1\nMSMPORT=" + port + "\n");
    LogonRecord cacheLogon, msmLogon;
    const Result<void> cache = connectProfile(cacheLogon, QStringLiteral("silent"));
    const Result<void> msm = connectProfile(msmLogon, QStringLiteral("silentm"));
    ::close(listener);
    QVERIFY(!cache.ok());
    QVERIFY(!msm.ok());
    QVERIFY2(cache.failure().text.contains(QStringLiteral("nicht beantwortet")),
             qPrintable(cache.failure().text));
    QVERIFY2(msm.failure().text.contains(QStringLiteral("nicht beantwortet")),
             qPrintable(msm.failure().text));
    QVERIFY(!cacheLogon.Connected && !msmLogon.Connected);
}

// Exit code 0 means the answer was printed, 1 a failing line, and 2 a missing profile, bad
// arguments or a refused or missing password. err only has to occur in stderr, so the empty
// QByteArray matches anything.
void TestServerExecute::kwpctlExec_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QString line = answering(QStringLiteral("\"Grüße `x`\""));
    const QStringList user{"--company", "1", "--branch", "0"};
    QTest::newRow("cache answer as UTF-8")
        << user + QStringList{"--profile", "cache", line} << "demo" << 0
        << QByteArray("Grüße `x`\n") << QByteArray();
    QTest::newRow("msm answer as UTF-8") << user + QStringList{"--profile", "msm", line} << "demo"
                                         << 0 << QByteArray("Grüße `x`\n") << QByteArray();
    QTest::newRow("failing line") << user + QStringList{"--profile", "msm", "S P0=1/0"} << "demo"
                                  << 1 << QByteArray() << QByteArray("Ungültige Anfrage");
    QTest::newRow("missing profile") << user + QStringList{"--profile", "nosuch", "S P0=1"}
                                     << "demo" << 2 << QByteArray() << QByteArray("nosuch");
    QTest::newRow("no line") << user + QStringList{"--profile", "cache"} << "demo" << 2
                             << QByteArray() << QByteArray("Aufruf");
    // Without a log-on nothing runs: the line would have set ^KWPTEST("exec").
    const QString marking = QStringLiteral("S ^KWPTEST(\"exec\")=1");
    QTest::newRow("wrong password") << user + QStringList{"--profile", "cache", marking} << "falsch"
                                    << 2 << QByteArray() << QByteArray("abgelehnt");
    QTest::newRow("no password") << user + QStringList{"--profile", "msm", marking} << "" << 2
                                 << QByteArray() << QByteArray("KWP_PASSWORD");
}

// Runs the executable built at KWPCTL_PATH with "exec" in front of the row's arguments; the
// password reaches it only through KWP_PASSWORD, as an empty value in the no-password row.
void TestServerExecute::kwpctlExec() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    QProcess kwpctl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KWP_PROFILE_DIR"), m_profiles.path());
    environment.insert(QStringLiteral("KWP_PASSWORD"), password);
    kwpctl.setProcessEnvironment(environment);
    kwpctl.start(QStringLiteral(KWPCTL_PATH), QStringList{QStringLiteral("exec")} + arguments);
    QVERIFY(kwpctl.waitForFinished(20000));
    const QByteArray standardError = kwpctl.readAllStandardError();
    QCOMPARE(kwpctl.exitCode(), exitCode);
    // Standard output is compared exactly: the answer as UTF-8 followed by one newline.
    QCOMPARE(kwpctl.readAllStandardOutput(), out);
    QVERIFY2(standardError.contains(err), standardError.constData());
    // In every row the global must stay unset: the marking rows must not run at all, and the other
    // rows never touch it.
    QCOMPARE(m_server->global("^KWPTEST(\"exec\")"), QByteArray());
}

// A fixture of its own so killing it leaves m_server running for the other tests; m_gateway is
// replaced with one that reads this fixture's profiles, and cleanup resets it as usual.
void TestServerExecute::stoppedServer() {
    // A server of its own: this one is killed.
    ErpServerFixture server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    QTemporaryDir profiles;
    QVERIFY(server.writeProfile(profiles.path(), QStringLiteral("cache"),
                                ErpServerFixture::ProfileKind::Cache));
    QVERIFY(server.writeProfile(profiles.path(), QStringLiteral("msm"),
                                ErpServerFixture::ProfileKind::Msm));
    GatewaySettings settings = m_settings;
    settings.profileDirectory = profiles.path();
    m_gateway = std::make_unique<ErpServer>(*m_messages, settings);
    connectKind(QStringLiteral("msm"));
    server.kill();
    // The first line after the kill must fail and drop the connection; a fresh connect must then
    // fail with "nicht hergestellt".
    QVERIFY(!gw().ServerExecute(answering(QStringLiteral("1"))).ok());
    QVERIFY(!gw().logon().Connected);
    LogonRecord logon;
    const Result<void> connected = connectProfile(logon, QStringLiteral("cache"));
    QVERIFY(!connected.ok());
    QVERIFY2(connected.failure().text.contains(QStringLiteral("nicht hergestellt")),
             qPrintable(connected.failure().text));
}

QTEST_GUILESS_MAIN(TestServerExecute)
#include "tst_serverexecute.moc"
