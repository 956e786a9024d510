/*
 * Tests the log-on layer without widgets: LogonFlow's start-up decision from a command line, the
 * stored settings in login.ini, LogOn and the exact bytes the server receives, values refused
 * before anything is sent, and the kwpctl tool's logon command run as a child process.
 * initTestCase starts the demo server fixture and writes three profiles into one temporary folder.
 * init removes login.ini and clears ^ONLLAST, where the server records the values of the last
 * check, so each test sees only its own. Each test builds a fresh session through newSession,
 * aimed at that folder.
 */
#include "core/Session.h"
#include "gateway/GetPiece.h"
#include "gateway/Logon.h"
#include "gateway/LogonSettings.h"
#include "gateway/ServerCharset.h"
#include "login/LogonFlow.h"
#include "tests/support/ErpServerFixture.h"
#include "tests/support/RecordedMessages.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The log-on against the real demo ERP server: command line, stored settings, the password
// check, what reaches the server, and kwpctl's log-on.
class TestLogon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startup_data();
    void startup();
    void storedSettingsLogOn();
    void passwordsReachTheServerExactly_data();
    void passwordsReachTheServerExactly();
    void injectionNeverReachesTheServer_data();
    void injectionNeverReachesTheServer();
    void valuesTheServerCannotHold_data();
    void valuesTheServerCannotHold();
    void failedLogOnKeepsTheSession_data();
    void failedLogOnKeepsTheSession();
    void logoutAfterFailedConnectionCallsNothing();
    void scrambleSurvivesTheStore();
    void kwpctlLogon_data();
    void kwpctlLogon();

private:
    // A fresh session whose stored log-on lies in the test's folder.
    std::unique_ptr<Session> newSession();
    // The "pw" entry of the last check's record; it stays empty when no check has reached the
    // server since init.
    QByteArray lastPassword() { return m_server->global("^ONLLAST(\"pw\")"); }

    std::unique_ptr<ErpServerFixture> m_server;
    QTemporaryDir m_dir;
    RecordedMessages m_messages;
    // Replaces %Y in command lines and in expected output; those rows rely on the demo server's
    // fiscal year being the current calendar year.
    QString m_year = QString::number(QDate::currentDate().year());
};

void TestLogon::initTestCase() {
    qunsetenv("windir");
    qunsetenv("KWP_PROFILE_DIR");
    m_server = std::make_unique<ErpServerFixture>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    // Both names are profiles of the same kind; msm is the other kind, which
    // failedLogOnKeepsTheSession switches to.
    for (const char *name : {"cache", "Bravenoor"})
        QVERIFY(m_server->writeProfile(m_dir.path(), name, ErpServerFixture::ProfileKind::Cache));
    QVERIFY(m_server->writeProfile(m_dir.path(), "msm", ErpServerFixture::ProfileKind::Msm));
}

void TestLogon::init() {
    m_messages.messages.clear();
    QFile::remove(m_dir.filePath("login.ini"));
    m_server->killGlobal("^ONLLAST");
}

std::unique_ptr<Session> TestLogon::newSession() {
    auto session = std::make_unique<Session>(m_messages);
    session->server().settings().profileDirectory = m_dir.path();
    session->setStoredLogon(LogonSettings(m_dir.filePath("login.ini")));
    return session;
}

void TestLogon::startup_data() {
    // Space-separated fields: company, branch, fiscal year, password, profile. An empty field
    // shows as two spaces in a row.
    QTest::addColumn<QString>("commandLine"); // %Y: the server's fiscal year
    QTest::addColumn<bool>("loggedOn");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("message"); // parts ("|" between) of the one message shown
    QTest::newRow("right password, Caché") << "1 0 %Y demo cache" << true << false << "";
    QTest::newRow("right password, MSM") << "1 0 %Y demo msm" << true << false << "";
    QTest::newRow("empty fiscal year") << "1 0  demo cache" << true << false << "";
    // A fiscal year other than the server's still logs on, but shows one warning.
    QTest::newRow("other fiscal year")
        << "1 0 1999 demo cache" << true << false << "Übergebenens Wirtschaftsjahr";
    QTest::newRow("wrong password") << "1 0 %Y falsch cache" << false << true << "";
    QTest::newRow("no password") << "1 0 %Y  cache" << false << true << "";
    // Rows without a usable profile end the start-up with a message and no dialog; a company that
    // is not a number shows the dialog along with a message.
    QTest::newRow("no profile") << "1 0 %Y demo" << false << false
                                << "kein Serverprofil angegeben|ERP-Administrator";
    QTest::newRow("missing profile")
        << "1 0 %Y demo nosuch" << false << false
        << "\u201Enosuch.mco\u201C|ERP-Administrator|Befehlszeile|Programm wird beendet";
    QTest::newRow("company not a number") << "1;K 0 %Y demo cache" << false << true << "Firma";
    // Without a command line: the stored values, here their defaults (profile "Bravenoor",
    // empty password): nothing is checked, the dialog shows the defaults.
    QTest::newRow("defaults") << "" << false << true << "";
}

void TestLogon::startup() {
    QFETCH(QString, commandLine);
    QFETCH(bool, loggedOn);
    QFETCH(bool, dialog);
    QFETCH(QString, message);
    const auto session = newSession();
    const LogonFlow::Startup startup =
        LogonFlow(*session).ServerLogin(commandLine.replace("%Y", m_year));
    QList<LogonValues> shown;
    // The boxes count only when the flow asks the user, so shown holds exactly one entry then and
    // none otherwise.
    if (startup.next == LogonFlow::Startup::Next::AskUser)
        shown << startup.boxes;
    QCOMPARE(startup.next == LogonFlow::Startup::Next::Run, loggedOn);
    // A user id exists exactly when the start-up goes on to run.
    QCOMPARE(!session->server().logon().UserId.isEmpty(), loggedOn);
    QCOMPARE(shown.size(), dialog ? 1 : 0);
    QCOMPARE(m_messages.messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        const UserMessage &m = m_messages.messages.first();
        // Each "|"-separated part may come from either the text or the title, since both are
        // searched together.
        for (const QString &part : message.split('|'))
            QVERIFY2((m.text + m.title).contains(part), qPrintable(m.text));
    }
    if (loggedOn) {
        QCOMPARE(session->server().logon().UserId, QStringLiteral("DEMO"));
        QCOMPARE(session->server().logon().UserName, QStringLiteral("Demo Benutzer"));
        QCOMPARE(session->server().logon().CompanyNo, QStringLiteral("1"));
    }
    if (QByteArray(QTest::currentDataTag()) == "other fiscal year")
        QCOMPARE(m_messages.messages.first().title, QStringLiteral("Wanung: Wirtschaftsjahr!"));
    if (QByteArray(QTest::currentDataTag()) == "defaults") {
        QCOMPARE(shown.first().profile, QStringLiteral("Bravenoor"));
        // "1" + "0" gives "10": the default company is 1 and the default branch 0.
        QCOMPARE(shown.first().company + shown.first().branch, QStringLiteral("10"));
        QVERIFY(shown.first().password.isEmpty());
        QVERIFY(lastPassword().isEmpty()); // no check line without a password
    }
    // After a failed command-line start-up the boxes are left empty rather than showing the stored
    // values.
    if (dialog && !commandLine.isEmpty())
        QCOMPARE(shown.first().profile, QString()); // the command line leaves the boxes empty
}

void TestLogon::storedSettingsLogOn() {
    const auto session = newSession();
    // Profile, company, branch, password, and an empty fifth value.
    LogonValues stored{"cache", "1", "1", "demo", {}};
    QVERIFY(session->storedLogon().write(stored));
    QFile file(m_dir.filePath("login.ini"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    // No group or other bits may be set, since the file holds the password.
    QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("demo")); // scrambled, never plain

    // An empty command line makes the flow use the stored values, here branch 1 and its user.
    QCOMPARE(LogonFlow(*session).ServerLogin({}).next, LogonFlow::Startup::Next::Run);
    QCOMPARE(session->server().logon().UserName, QStringLiteral("Filiale Eins"));
    QVERIFY(m_messages.messages.isEmpty()); // no fiscal-year check without a command line
}

void TestLogon::passwordsReachTheServerExactly_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("quote") << "a\"b";
    QTest::newRow("two quotes") << "\"\"";
    QTest::newRow("back-quote") << "x`y";
    QTest::newRow("closing the call") << "\"),0)";
    QTest::newRow("semicolon") << "a;b";
    QTest::newRow("umlauts") << "Müller€";
    QTest::newRow("control characters") << QString("a\tb\r\n") + QChar(1);
    QTest::newRow("code injection") << "\") K ^ONLUSR S x=(\"";
}

void TestLogon::passwordsReachTheServerExactly() {
    QFETCH(QString, password);
    const auto session = newSession();
    // The bytes in this code page are what the server must receive; a password it cannot encode
    // fails the row before anything is sent.
    const auto charset = ServerCharset::byName("windows-1252");
    QByteArray encoded;
    QVERIFY(charset->encode(password, encoded, nullptr));
    // A user with exactly this password logs on; the server recorded it byte for byte.
    QVERIFY(m_server->setGlobal("^ONLUSR(1,0," + ErpServerFixture::mLiteral(encoded) + ")",
                                "ODD`1`Sonder Zeichen"));
    LogonValues values{"cache", "1", "0", password, {}};
    QVERIFY(session->server().LogOn(values).ok());
    QCOMPARE(session->server().logon().UserId, QStringLiteral("ODD"));
    QCOMPARE(lastPassword(), encoded);
    QVERIFY(m_messages.messages.isEmpty());
    // The demo user's entry still exists, so no password, the injection row included, ran as code
    // on the server.
    QVERIFY(!m_server->global("^ONLUSR(1,0,\"demo\")").isEmpty());
    // Removes the row's user so the next row starts with only the fixture's users.
    m_server->killGlobal("^ONLUSR(1,0," + ErpServerFixture::mLiteral(encoded) + ")");
}

void TestLogon::injectionNeverReachesTheServer_data() {
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("field");
    QTest::newRow("company with code") << "1) K ^ONLUSR D X(1"
                                       << "0"
                                       << "Firma";
    QTest::newRow("branch with code") << "1"
                                      << "0,\"demo\") H  ;"
                                      << "Filiale";
    // An empty branch and a signed number are refused as bad values too, just as text with code in
    // it is.
    QTest::newRow("empty branch") << "1"
                                  << ""
                                  << "Filiale";
    QTest::newRow("signed number") << "-1"
                                   << "0"
                                   << "Firma";
}

void TestLogon::injectionNeverReachesTheServer() {
    QFETCH(QString, company);
    QFETCH(QString, branch);
    QFETCH(QString, field);
    const auto session = newSession();
    const LogonResult result = session->server().LogOn({"cache", company, branch, "demo", {}});
    QCOMPARE(result.failure().reason, LogonFailure::Reason::BadValues);
    QVERIFY(result.failure().text.contains(field));
    // The check stores its company under "firma", so an empty entry proves that no check ran.
    QVERIFY(m_server->global("^ONLLAST(\"firma\")").isEmpty()); // no check line ran
    QVERIFY(session->server().logon().UserId.isEmpty());
}

void TestLogon::valuesTheServerCannotHold_data() {
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("letter outside the character set") << "1"
                                                      << "Łódź"
                                                      << "Zeichensatz";
    // The limits named in the messages are 255 characters for a password and 18 digits for a
    // company, so 10240 characters and 23 digits both exceed them.
    QTest::newRow("password of 10 KB") << "1" << QString(10240, 'x') << "höchstens 255 Zeichen";
    QTest::newRow("company of 23 digits") << "99999999999999999999999"
                                          << "demo"
                                          << "höchstens 18 Ziffern";
}

// Refused with the reason before anything is sent, never reported as a wrong password.
void TestLogon::valuesTheServerCannotHold() {
    QFETCH(QString, company);
    QFETCH(QString, password);
    QFETCH(QString, message);
    const auto session = newSession();
    const LogonResult result = session->server().LogOn({"cache", company, "0", password, {}});
    QCOMPARE(result.failure().reason, LogonFailure::Reason::BadValues);
    QVERIFY2(result.failure().text.contains(message), qPrintable(result.failure().text));
    QVERIFY(result.failure().text.contains(QStringLiteral("nichts an den ERP-Server gesendet")));
    QVERIFY(m_server->global("^ONLLAST(\"firma\")").isEmpty());
    // The refusal is returned to the caller, not shown as a message.
    QVERIFY(m_messages.messages.isEmpty());
}

void TestLogon::failedLogOnKeepsTheSession_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password, same kind") << "cache"
                                               << "falsch";
    QTest::newRow("wrong password, other kind") << "msm"
                                                << "falsch";
    QTest::newRow("unknown profile") << "nosuch"
                                     << "demo";
    QTest::newRow("unencodable password") << "msm"
                                          << "Łódź";
}

// A log-on from the menu that fails leaves the working log-on in force: user, server kind and
// a connection the server still knows as logged on.
void TestLogon::failedLogOnKeepsTheSession() {
    QFETCH(QString, profile);
    QFETCH(QString, password);
    const auto session = newSession();
    QVERIFY(session->server().LogOn(ErpServerFixture::demoUser("cache")).ok());
    const LogonRecord &logon = session->server().logon();
    // Kept as a pointer so a replaced connection object would show up below, even if an equal one
    // replaced it.
    const ErpConnection *working = logon.connection.get();
    const QString server = logon.ConnectionString;

    // logon is a reference to the live record, so the comparisons that follow see anything this
    // failed log-on changed.
    QVERIFY(!session->server().LogOn({profile, "1", "0", password, {}}).ok());
    QCOMPARE(logon.UserId, QStringLiteral("DEMO"));
    QCOMPARE(logon.ServerKind, ServerProfile::Kind::Cache);
    QCOMPARE(logon.ProfileName, QStringLiteral("cache")); // the record of the last log-on
    QCOMPARE(logon.ConnectionString, server);
    QCOMPARE(logon.connection.get(), working);
    QVERIFY(logon.Connected);
    // A round trip on the kept connection: the server computes 6*7 into P0, and an empty string
    // would mean the call failed.
    QCOMPARE(session->server().ServerExecute("S P0=6*7").valueOr(QString()), QStringLiteral("42"));
    QVERIFY(m_messages.messages.isEmpty());
}

void TestLogon::logoutAfterFailedConnectionCallsNothing() {
    const auto session = newSession();
    // A missing profile ends the start-up before any connection object exists.
    QCOMPARE(LogonFlow(*session).ServerLogin("1 0 %Y demo nosuch").next,
             LogonFlow::Startup::Next::End);
    QVERIFY(!session->server().logon().connection);
    // Log-off with no connection must still leave the record marked as not connected.
    session->server().ServerLogout();
    QVERIFY(!session->server().logon().Connected);
}

void TestLogon::scrambleSurvivesTheStore() {
    // Every character of the code page (not the five codes it leaves undefined), scrambled
    // into the store and back.
    const auto ansi = ServerCharset::byName("windows-1252");
    QByteArray all;
    // Bytes 1 to 255 without the five listed; byte 0 is left out as well.
    for (int b = 1; b < 256; ++b)
        if (!QByteArray("\x81\x8D\x8F\x90\x9D").contains(char(b)))
            all += char(b);
    const QString password = ansi->decode(all);
    // Scrambling twice gives back the input, so one function both scrambles and unscrambles.
    QCOMPARE(ScramblePassword(ScramblePassword(password)), password);
    QVERIFY(!ScramblePassword(password).contains(QChar(0)));
    QCOMPARE(ScramblePassword(QString()), QString());
    const LogonSettings store(m_dir.filePath("login.ini"));
    // The scrambled form must also survive being written to the file and read back.
    QVERIFY(store.write({"p", "1", "0", password, {}}));
    QCOMPARE(store.read().password, password);
}

void TestLogon::kwpctlLogon_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("password"); // null: KWP_PASSWORD not set
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QStringList base{"logon", "--profile", "cache"};
    // Success prints user id, user name and fiscal year, one per line; every failure exits with
    // code 2, prints nothing to standard output and names the cause on standard error.
    QTest::newRow("logged on") << base << "demo" << 0 << "DEMO\nDemo Benutzer\n%Y\n"
                               << "";
    QTest::newRow("other branch") << base + QStringList{"--branch", "1"} << "demo" << 0
                                  << "FILIALE1\nFiliale Eins\n%Y\n"
                                  << "";
    QTest::newRow("wrong password") << base << "nein" << 2 << ""
                                    << "abgelehnt";
    // A null password leaves KWP_PASSWORD unset, and the error names the variable.
    QTest::newRow("no password") << base << QString() << 2 << ""
                                 << "KWP_PASSWORD";
    QTest::newRow("company not a number")
        << base + QStringList{"--company", "1,2"} << "demo" << 2 << ""
        << "Firma";
    QTest::newRow("company of 23 digits")
        << base + QStringList{"--company", "99999999999999999999999"} << "demo" << 2 << ""
        << "höchstens 18 Ziffern";
    QTest::newRow("password outside the character set") << base << "Łódź" << 2 << ""
                                                        << "Zeichensatz";
    // With only "logon", the tool falls back to the stored profile, which is not in the folder
    // that kwpctlLogon sets for this row.
    QTest::newRow("stored profile missing") << QStringList{"logon"} << "demo" << 2 << ""
                                            << "Bravenoor";
}

void TestLogon::kwpctlLogon() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir config;
    QProcess kwpctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KWP_PROFILE_DIR", m_dir.path());
    // A fresh configuration folder for each row, so no settings of the user running the tests
    // reach the tool.
    env.insert("XDG_CONFIG_HOME", config.path());
    // Removed first so an inherited value cannot stand in for the row's password.
    env.remove("KWP_PASSWORD");
    if (!password.isNull())
        env.insert("KWP_PASSWORD", password);
    // Without the test's profile folder, "Bravenoor" is not found there.
    if (arguments.size() == 1)
        env.insert("KWP_PROFILE_DIR", config.path());
    kwpctl.setProcessEnvironment(env);
    kwpctl.start(KWPCTL_PATH, arguments);
    // Fails the row if the tool has not ended within 30 seconds.
    QVERIFY(kwpctl.waitForFinished(30000));
    const QString standardError = QString::fromUtf8(kwpctl.readAllStandardError());
    QCOMPARE(kwpctl.exitCode(), exitCode);
    // Replaces %Y with the current year before comparing the whole standard output.
    QCOMPARE(QString::fromUtf8(kwpctl.readAllStandardOutput()), out.replace("%Y", m_year));
    QVERIFY2(standardError.contains(err), qPrintable(standardError));
}

// No widgets here, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestLogon)
#include "tst_logon.moc"
