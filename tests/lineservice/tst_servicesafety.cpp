#include "gateway/ErpServer.h"
#include "gateway/GatewaySettings.h"
#include "gateway/LineChannel.h"
#include "gateway/LineClient.h"
#include "gateway/ServerProfile.h"
#include "tests/support/ErpServerFixture.h"
#include "tests/support/RawLineClient.h"
#include "tests/support/RecordedMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

#include <csignal>

#include <unistd.h>

// The line service as a hostile peer or a careless operator meets it: TLS with real
// certificates, limits on connections and their time, lines that break the service's own
// socket, the process limit, stop among other instances, the refusal of root.
class TestServiceSafety : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tls_data();
    void tls();
    void profileAsksForTls_data();
    void profileAsksForTls();
    void weakTlsIsRefused_data();
    void weakTlsIsRefused();
    void connectionCap();
    void refusalsAtTheCapAreSummarised();
    void peerHoldsItsShareOnly();
    void silentConnectionsAreClosed_data();
    void silentConnectionsAreClosed();
    void guessingIsLimitedAcrossConnections();
    void resumeTokenEnds_data();
    void resumeTokenEnds();
    void resumeTokensPerUserAreBounded();
    void lineBreakingItsSocketEndsItsProcess_data();
    void lineBreakingItsSocketEndsItsProcess();
    void listenerAtProcessLimitAnswers();
    void stopSparesForeignProcesses();
    void rootIsRefused_data();
    void rootIsRefused();
    void cleanupTestCase();

private:
    // Another listener on the TLS server's database: its configuration with the port, PID and
    // stop file of its own and extra lines appended (a later key wins). Returns its config.
    QString variantConf(const QByteArray &name, const QByteArray &lines, quint16 &port);
    // Starts that listener once per name; its port, 0 when it did not start.
    quint16 startVariant(const QByteArray &name, const QByteArray &lines);
    QString confOf(const QByteArray &name) const { return m_server->dir() + "/" + name + ".conf"; }
    // kwplsvc start or stop for a configuration; the exit code, -1 on a time-out.
    int service(const QString &command, const QString &conf, QByteArray *error = nullptr);
    QByteArray logText() const;
    // Runs a line on a plain variant as the demo user (the TLS server takes no raw client); P0.
    static QByteArray evaluateOn(quint16 port, const QByteArray &line);
    // How often the log tells of a line holding text: once for each line written, and N for
    // each "N more times" that summarised its repeats.
    qsizetype logged(const QByteArray &text) const;
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 8000);
    // Runs a bash script; its standard output.
    static QByteArray run(const QString &script);

    std::unique_ptr<ErpServerFixture> m_server; // TLS, demo certificates
    QTemporaryDir m_certs;                      // an unknown CA, an expired server certificate
    QHash<QByteArray, quint16> m_variants;
};

void TestServiceSafety::initTestCase() {
    m_server = std::make_unique<ErpServerFixture>(QString(), QStringList{"--tls"});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    const QString d = m_server->dir();
    run("cd '" + m_certs.path() +
        "' && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout other-ca.key -out other-ca.pem "
        "-days 30 -subj '/CN=Unknown CA' && "
        "openssl req -newkey rsa:2048 -nodes -keyout expired.key -out expired.csr -subj '/CN=old' "
        "&& "
        "printf 'subjectAltName=IP:127.0.0.1\\n' >ext && "
        "openssl x509 -req -in expired.csr -CA '" +
        d + "/ca.pem' -CAkey '" + d +
        "/tls/ca.key' -days -1 -extfile ext -out expired.pem && chmod 0644 expired.key && "
        "chmod 0755 .");
    QVERIFY(QFile::exists(m_certs.path() + "/expired.pem"));
}

void TestServiceSafety::cleanupTestCase() {
    for (const QByteArray &name : m_variants.keys())
        service("stop", confOf(name));
    m_server.reset();
}

QByteArray TestServiceSafety::run(const QString &script) {
    QProcess shell;
    shell.start("bash", {"-c", script});
    shell.waitForFinished(60000);
    return shell.readAllStandardOutput();
}

bool TestServiceSafety::waitUntil(const std::function<bool()> &condition, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

QByteArray TestServiceSafety::logText() const {
    QFile log(m_server->logFile());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

QByteArray TestServiceSafety::evaluateOn(quint16 port, const QByteArray &line) {
    RawLineClient client;
    return client.open(port) ? client.execute(line).value(2) : QByteArray("(no log-on)");
}

qsizetype TestServiceSafety::logged(const QByteArray &text) const {
    static const QRegularExpression summary(QStringLiteral("\\] (\\d+) more times? between"));
    qsizetype count = 0;
    for (const QByteArray &line : logText().split('\n')) {
        if (!line.contains(text))
            continue;
        const QRegularExpressionMatch match = summary.match(QString::fromLatin1(line));
        count += match.hasMatch() ? match.captured(1).toLongLong() : 1;
    }
    return count;
}

int TestServiceSafety::service(const QString &command, const QString &conf, QByteArray *error) {
    QProcess script;
    script.start(ErpServerFixture::sourceDir() + "/gateway/mumps/kwplsvc", {command, conf});
    if (!script.waitForFinished(30000))
        return -1;
    if (error)
        *error = script.readAllStandardError();
    return script.exitCode();
}

quint16 TestServiceSafety::startVariant(const QByteArray &name, const QByteArray &lines) {
    if (!m_variants.contains(name)) {
        quint16 port = 0;
        QByteArray error;
        const QString conf = variantConf(name, lines, port);
        if (service("start", conf, &error) != 0) {
            qWarning("%s", error.constData());
            return 0;
        }
        m_variants.insert(name, port);
    }
    return m_variants.value(name);
}

QString TestServiceSafety::variantConf(const QByteArray &name, const QByteArray &lines,
                                       quint16 &port) {
    QFile conf(m_server->dir() + "/kwplsvc.conf");
    if (!conf.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = conf.readAll();
    port = ErpServerFixture::freePort();
    text.replace("port=" + QByteArray::number(m_server->port()),
                 "port=" + QByteArray::number(port));
    text.replace("kwplsvc.pid", name + ".pid").replace("kwplsvc.stop", name + ".stop");
    const QString path = m_server->dir() + "/" + name + ".conf";
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(text + "\n" + lines);
    return path;
}

void TestServiceSafety::tls_data() {
    QTest::addColumn<QByteArray>("serverLines"); // empty: the demo's TLS server
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("caFile");      // relative to the server's folder or m_certs
    QTest::addColumn<QString>("certificate"); // the client's, in the server's folder
    QTest::addColumn<bool>("greeted");
    QTest::addColumn<QString>("textPart");

    QTest::newRow("good certificate") << QByteArray() << true << "ca.pem"
                                      << "" << true << "";
    QTest::newRow("unknown CA") << QByteArray() << true << "@other-ca.pem"
                                << "" << false << "nicht vertrauenswürdig";
    QTest::newRow("expired server certificate")
        << QByteArray("tlscert=@expired.pem\ntlskey=@expired.key\n") << true << "ca.pem"
        << "" << false << "nicht vertrauenswürdig";
    QTest::newRow("plain client") << QByteArray() << false << ""
                                  << "" << false << "TLS=1";
    QTest::newRow("client certificate required, offered")
        << QByteArray("tlsclients=require\n") << true << "ca.pem"
        << "client.pem" << true << "";
    QTest::newRow("client certificate required, none")
        << QByteArray("tlsclients=require\n") << true << "ca.pem"
        << "" << false << "";
}

// Greets over TLS through the program's own client; whatever fails, nothing is served.
void TestServiceSafety::tls() {
    QFETCH(QByteArray, serverLines);
    QFETCH(bool, tls);
    QFETCH(QString, caFile);
    QFETCH(QString, certificate);
    QFETCH(bool, greeted);
    QFETCH(QString, textPart);

    quint16 port = m_server->port();
    if (!serverLines.isEmpty()) {
        port = startVariant(serverLines.contains("expired") ? "expired" : "mutual",
                            serverLines.replace("@", m_certs.path().toUtf8() + "/"));
        QVERIFY(port);
    }
    const auto inFolder = [&](const QString &file) {
        return file.startsWith('@') ? m_certs.path() + "/" + file.mid(1)
                                    : m_server->dir() + "/" + file;
    };
    LineSecurity security;
    security.tls = tls;
    security.caFile = caFile.isEmpty() ? QString() : inFolder(caFile);
    if (!certificate.isEmpty()) {
        security.clientCertificate = inFolder(certificate);
        security.clientKey = inFolder("client.key");
    }
    LineClient client;
    const bool ok = client.connectTo("127.0.0.1", QString::number(port), 2000, security) &&
                    client.greet('C', "KORVEX", 2000);
    QVERIFY2(ok == greeted, qPrintable(client.errorText() + " | " + client.errorDetails()));
    QVERIFY2(client.errorText().contains(textPart), qPrintable(client.errorText()));
    if (greeted) {
        LineClient::Reply reply;
        QVERIFY(client.serviceKnows("logon") && !client.serviceKnows("records"));
        QVERIFY(client.logOn("1", "0", "demo", 5000, reply));
        QVERIFY(client.execute("S P0=6*7", false, 5000, reply));
        QCOMPARE(reply.p0, QByteArray("42"));
    }
}

void TestServiceSafety::profileAsksForTls_data() {
    QTest::addColumn<ErpServerFixture::ProfileKind>("kind");
    QTest::addColumn<QByteArray>("caFile");   // the INI's CaFile, relative to the INI
    QTest::addColumn<bool>("besideProfiles"); // the CA as ca.pem in the profiles' folder
    QTest::addColumn<bool>("connects");
    const auto cache = ErpServerFixture::ProfileKind::Cache;
    const auto msm = ErpServerFixture::ProfileKind::Msm;
    QTest::newRow("cache kind") << cache << QByteArray("erp-ca.pem") << false << true;
    QTest::newRow("msm kind") << msm << QByteArray("erp-ca.pem") << false << true;
    QTest::newRow("cache kind, CA beside the profiles") << cache << QByteArray() << true << true;
    QTest::newRow("msm kind, CA beside the profiles") << msm << QByteArray() << true << true;
    QTest::newRow("no CA file") << cache << QByteArray() << false << false;
}

// The program's own road: the profile's TLS=1 and the INI's CaFile (or the site's ca.pem beside
// the profiles) reach the connection.
void TestServiceSafety::profileAsksForTls() {
    QFETCH(ErpServerFixture::ProfileKind, kind);
    QFETCH(QByteArray, caFile);
    QFETCH(bool, besideProfiles);
    QFETCH(bool, connects);

    QTemporaryDir profiles, settings;
    QVERIFY(m_server->writeProfile(profiles.path(), "tls", kind));
    QFile profile(profiles.path() + "/tls.mco");
    QVERIFY(profile.open(QIODevice::Append));
    profile.write("TLS=1\n");
    profile.close();
    QFile::copy(m_server->dir() + "/ca.pem", settings.path() + "/erp-ca.pem");
    if (besideProfiles)
        QFile::copy(m_server->dir() + "/ca.pem", profiles.path() + "/ca.pem");
    QFile ini(settings.path() + "/kwp-import.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[ErpServer]\nProfileDirectory=" + profiles.path().toUtf8() +
              "\nConnectTimeout=2\nCaFile=" + caFile + "\n");
    ini.close();
    RecordedMessages messages;
    ErpServer gateway(messages);
    QVERIFY(loadGatewaySettings(ini.fileName(), gateway.settings()).isEmpty());

    const LogonResult logon = gateway.LogOn(ErpServerFixture::demoUser("tls"));
    const QString error =
        logon.ok() ? QString() : logon.failure().text + ' ' + logon.failure().details;
    const ServerAnswer answer = gateway.ServerExecute("S P0=6*7 W:$F($ZV,\"MSM\") P0");
    gateway.ServerLogout();
    QVERIFY2(logon.ok() == connects, qPrintable(error));
    if (connects)
        QCOMPARE(answer.valueOr(QString()), QString("42"));
    else
        QVERIFY2(error.contains("CaFile"), qPrintable(error));
}

void TestServiceSafety::connectionCap() {
    const quint16 port = startVariant("capped", "tlscert=\nmaxconnections=2\nmaxperpeer=2\n");
    QVERIFY(port);
    RawLineClient first, second, third;
    QVERIFY(first.open(port));
    QVERIFY(second.open(port));
    QVERIFY(third.connectTo(port));
    const QList<QByteArray> busy = third.readReply();
    QCOMPARE(busy.value(0), QByteArray("4"));
    QVERIFY(busy.value(1).contains("ausgelastet"));
    QVERIFY(third.closedByServer());
    QVERIFY(waitUntil([&] { return logText().contains("busy: 2 connections served"); }));
    // A freed place is taken by the next client.
    first.close();
    QVERIFY(waitUntil([&] {
        RawLineClient next;
        return next.open(port);
    }));
    QCOMPARE(second.execute("S P0=1").value(2), QByteArray("1"));

    // A client that connects and closes 30 times a second holds one place at most.
    second.close();
    QVERIFY(waitUntil([&] { return first.open(port); }));
    for (int i = 0; i < 30; ++i) {
        RawLineClient brief;
        QVERIFY2(brief.greet(port), "refused for a place the client does not hold");
        brief.close();
        QThread::msleep(33);
    }
    QVERIFY(second.open(port));
}

// At the default cap of 64 the refusals go their own way: the "busy" answer, never the
// listener's error trap (the check of ended processes once built a command line too long for
// GT.M), and no line of their own in the log each: one, then how often it came again.
void TestServiceSafety::refusalsAtTheCapAreSummarised() {
    const quint16 port =
        startVariant("defaultcap", "tlscert=\nmaxperpeer=64\nlogontimeout=300\nlogsummary=1\n");
    QVERIFY(port);
    std::vector<std::unique_ptr<RawLineClient>> served;
    for (int i = 0; i < 64; ++i) {
        served.push_back(std::make_unique<RawLineClient>());
        QVERIFY(served.back()->greet(port));
    }
    const QByteArray busy = "busy: 64 connections served";
    for (int i = 0; i < 20; ++i) {
        RawLineClient refused;
        QVERIFY(refused.connectTo(port));
        QCOMPARE(refused.readReply().value(0), QByteArray("4"));
    }
    QVERIFY2(waitUntil([&] { return logged(busy) == 20; }), logText().right(600).constData());
    QVERIFY(logText().count(busy) <= 6);
    QVERIFY(!logText().contains("listener error"));
}

// One address holds its share of the places; another address is served beside it.
void TestServiceSafety::peerHoldsItsShareOnly() {
    const quint16 port = startVariant("shared", "tlscert=\nmaxperpeer=2\nallow=127.0.0.*\n");
    QVERIFY(port);
    RawLineClient first, second, third, elsewhere;
    QVERIFY(first.open(port) && second.open(port));
    QVERIFY(third.connectTo(port));
    const QList<QByteArray> refused = third.readReply();
    QCOMPARE(refused.value(0), QByteArray("4"));
    QVERIFY(refused.value(1).contains("127.0.0.1 keine weitere Verbindung"));
    elsewhere.setSource("127.0.0.2");
    QVERIFY(elsewhere.open(port));
}

void TestServiceSafety::silentConnectionsAreClosed_data() {
    QTest::addColumn<QByteArray>("variant"); // and its configuration lines
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("before"); // greet, fail (a wrong password) or logon, or none
    QTest::addColumn<QByteArray>("sent");   // then, before falling silent
    QTest::addColumn<QByteArray>("logged");

    const QByteArray timed = "greettimeout=1\nlogontimeout=1\nlogsummary=1\n";
    const QByteArray plain = "tlscert=\n" + timed + "idletimeout=1\n";
    const QByteArray noGreeting = "no greeting within 1 s";
    QTest::newRow("nothing sent") << QByteArray("timed") << plain << QByteArray() << QByteArray()
                                  << noGreeting;
    QTest::newRow("half a header")
        << QByteArray("timed") << plain << QByteArray() << QByteArray("0000") << noGreeting;
    QTest::newRow("idle after log-on") << QByteArray("timed") << plain << QByteArray("logon")
                                       << QByteArray() << QByteArray("idle for 1 s");
    QTest::newRow("half a request") << QByteArray("timed") << plain << QByteArray("logon")
                                    << QByteArray("00000020X0") << QByteArray("idle for 1 s");
    // Without an idle time-out (the default) a connection must still log on in its time.
    const QByteArray patient = "tlscert=\n" + timed + "idletimeout=0\n";
    const QByteArray noLogOn = "no log-on within 1 s";
    QTest::newRow("greeted, never logged on")
        << QByteArray("patient") << patient << QByteArray("greet") << QByteArray() << noLogOn;
    QTest::newRow("wrong password, then silent")
        << QByteArray("patient") << patient << QByteArray("fail") << QByteArray() << noLogOn;
    const QByteArray tlsSilent = "no TLS handshake and greeting within 1 s";
    QTest::newRow("TLS: nothing sent")
        << QByteArray("timedtls") << timed << QByteArray() << QByteArray() << tlsSilent;
    QTest::newRow("TLS: half a hello") << QByteArray("timedtls") << timed << QByteArray()
                                       << QByteArray("\x16\x03\x01\x00") << tlsSilent;
    QTest::newRow("TLS with client certificates: nothing sent")
        << QByteArray("timedclients") << timed + "tlsclients=require\n"
        << QByteArray() << QByteArray() << tlsSilent;
}

// Whatever a connection does not do in its time, it loses its place; each repeat is counted.
void TestServiceSafety::silentConnectionsAreClosed() {
    QFETCH(QByteArray, variant);
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, logged);

    const quint16 port = startVariant(variant, lines);
    QVERIFY(port);
    const qsizetype earlier = this->logged(logged);
    RawLineClient client;
    if (before == "logon")
        QVERIFY(client.open(port));
    else if (!before.isEmpty())
        QVERIFY(client.greet(port));
    else
        QVERIFY(client.connectTo(port));
    if (before == "fail")
        QCOMPARE(client.logOn("1", "0", "falsch").value(2), QByteArray());
    if (!sent.isEmpty())
        QVERIFY(client.sendRaw(sent));
    QVERIFY(client.closedByServer(5000));
    QVERIFY(waitUntil([&] { return this->logged(logged) > earlier; }));
}

void TestServiceSafety::lineBreakingItsSocketEndsItsProcess_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("closes the socket") << QByteArray("C \"kwpsock\"");
    QTest::newRow("detaches the socket")
        << QByteArray("U \"kwpsock\":(DETACH=$ZSOCKET(\"kwpsock\",\"SOCKETHANDLE\",0))");
    QTest::newRow("closes it in an error") << QByteArray("C \"kwpsock\" S X=1/0");
}

void TestServiceSafety::lineBreakingItsSocketEndsItsProcess() {
    QFETCH(QByteArray, line);
    const quint16 port = startVariant("plain", "tlscert=\n");
    QVERIFY(port);
    RawLineClient client;
    QVERIFY(client.open(port));
    const qint64 pid = client.execute("S P0=$J").value(2).toLongLong();
    QVERIFY(pid > 0);
    QVERIFY(client.sendFrame("X0" + line));
    QVERIFY(client.closedByServer());
    QVERIFY2(waitUntil([&] { return !ErpServerFixture::processAlive(pid); }),
             "the serving process lives on");
    // The log tells what happened, not the engine's complaint about a closed device.
    QVERIFY(logText().contains("a line closed or took the socket"));
    QVERIFY(!logText().contains("IONOTOPEN"));
}

// A listener whose account may run three processes (an account of its own, nobody, so
// that other servers do not count): one serving process fits, a second cannot be started.
void TestServiceSafety::listenerAtProcessLimitAnswers() {
    QTemporaryDir own;
    QVERIFY(QFile::setPermissions(own.path(), QFile::Permissions(0x7777)));
    const QByteArray at = own.path().toUtf8();
    quint16 port = 0;
    const QString conf = variantConf("limited",
                                     "tlscert=\nworkdir=" + at + "\nlogfile=" + at +
                                         "/limited.log\npidfile=" + at + "/limited.pid\n",
                                     port);
    const QString env = ErpServerFixture::sourceDir() + "/gateway/mumps/gtm-env.sh";
    // The database is the service account's and its group's: the group lets nobody in.
    const QString group = QString::number(QFileInfo(m_server->dir() + "/kwp.dat").groupId());
    QProcess::startDetached(
        "setpriv", {"--reuid=nobody", "--regid=" + group, "--clear-groups", "bash", "-c",
                    "source '" + env +
                        "' && gtm_use_dist && export gtmroutines=\"$(sed -n "
                        "'s/^routines=//p' '" +
                        conf + "' | tail -n1)\" && cd '" + own.path() +
                        "' && exec prlimit --nproc=3:3 \"$gtm_dist/mumps\" -run START^KWPLSVC '" +
                        conf + "' </dev/null >>limited.log 2>&1"});
    // Stopped however the test ends: a listener left behind would hold nobody's processes.
    const auto stop = qScopeGuard([&] { service("stop", conf); });
    const auto log = [&] {
        QFile file(own.path() + "/limited.log");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY2(waitUntil([&] { return log().contains("listening on port"); }), log().constData());

    RawLineClient served;
    QVERIFY(served.open(port));
    // No process for the next client: not "busy", but a fault the service names, and logs.
    RawLineClient refused;
    QVERIFY(refused.connectTo(port));
    const QList<QByteArray> reply = refused.readReply(20000);
    QCOMPARE(reply.value(0), QByteArray("7"));
    QVERIFY2(waitUntil([&] { return log().contains("cannot start a serving process for "); }),
             log().constData());
    LineClient client;
    QVERIFY(!(client.connectTo("127.0.0.1", QString::number(port), 20000) &&
              client.greet('C', "KORVEX", 20000)));
    QVERIFY2(client.errorText().contains("konnte diese Verbindung nicht bedienen"),
             qPrintable(client.errorText()));
    // The listener goes on: once the place is free, the next client is served.
    served.close();
    QVERIFY(waitUntil([&] {
        RawLineClient next;
        return next.open(port) && next.execute("S P0=2").value(2) == "2";
    }));
    QCOMPARE(service("stop", conf), 0);
}

void TestServiceSafety::stopSparesForeignProcesses() {
    ErpServerFixture server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    const quint16 port = startVariant("foreign", "tlscert=\n");
    QVERIFY(port);
    const qint64 foreignPid =
        run("head -n1 '" + m_server->dir() + "/foreign.pid'").trimmed().toLongLong();
    QVERIFY(ErpServerFixture::processAlive(foreignPid));
    // Left-over marks in the stopped instance's folder: a live process of another instance,
    // and one of a process long gone.
    const QString marks = server.dir() + "/run/kwplsvc-";
    QFile live(marks + QString::number(foreignPid) + ".out");
    QFile gone(marks + "999999999.out");
    QVERIFY(live.open(QIODevice::WriteOnly) && gone.open(QIODevice::WriteOnly));
    live.close();
    gone.close();

    const qint64 listener = server.pid();
    server.stop();
    QVERIFY(!ErpServerFixture::processAlive(listener));
    QVERIFY(ErpServerFixture::processAlive(foreignPid));
    QVERIFY(!gone.exists());
    RawLineClient client;
    QVERIFY(client.open(port));
}

void TestServiceSafety::rootIsRefused_data() {
    QTest::addColumn<bool>("throughScript");
    QTest::newRow("kwplsvc start without an account") << true;
    QTest::newRow("the routine started by root") << false;
}

void TestServiceSafety::rootIsRefused() {
    QFETCH(bool, throughScript);
    if (geteuid() != 0)
        QSKIP("needs root");
    quint16 port = 0;
    const QString conf =
        variantConf(throughScript ? "rootscript" : "rootroutine", "tlscert=\nuser=\n", port);
    const qsizetype before = logText().count("refusing to run as root");
    QProcess start;
    if (throughScript) {
        start.start(ErpServerFixture::sourceDir() + "/gateway/mumps/kwplsvc", {"start", conf});
    } else {
        const QString env = ErpServerFixture::sourceDir() + "/gateway/mumps/gtm-env.sh";
        start.start("bash", {"-c", "source '" + env +
                                       "' && gtm_use_dist && export gtmroutines=\"$(sed -n "
                                       "'s/^routines=//p' '" +
                                       conf +
                                       "')\" && exec \"$gtm_dist/mumps\" -run "
                                       "START^KWPLSVC '" +
                                       conf + "' </dev/null"});
    }
    QVERIFY(start.waitForFinished(30000));
    QCOMPARE(start.exitCode(), 6);
    if (throughScript)
        QVERIFY(start.readAllStandardError().contains("refusing to run the service as root"));
    else
        QVERIFY(logText().count("refusing to run as root") > before);
    RawLineClient client;
    QVERIFY(!client.connectTo(port, 500));
}

void TestServiceSafety::weakTlsIsRefused_data() {
    QTest::addColumn<QStringList>("offered"); // openssl s_client's options
    QTest::addColumn<QByteArray>("cipher");   // the one agreed; empty: refused
    QTest::addColumn<QByteArray>("logged");   // for a refusal
    const QByteArray noCipher = "no shared cipher";
    QTest::newRow("without forward secrecy")
        << QStringList{"-tls1_2", "-cipher", "AES128-SHA"} << QByteArray() << noCipher;
    QTest::newRow("CBC") << QStringList{"-tls1_2", "-cipher", "ECDHE-RSA-AES128-SHA256"}
                         << QByteArray() << noCipher;
    QTest::newRow("TLS 1.0") << QStringList{"-tls1"} << QByteArray()
                             << QByteArray("unsupported protocol");
    // Of what the client offers, the server's order decides.
    QTest::newRow("server order")
        << QStringList{"-tls1_2", "-cipher",
                       "ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-AES256-GCM-SHA384"}
        << QByteArray("ECDHE-RSA-AES256-GCM-SHA384") << QByteArray();
    QTest::newRow("TLS 1.3") << QStringList{"-tls1_3"} << QByteArray("TLS_AES_256_GCM_SHA384")
                             << QByteArray();
}

void TestServiceSafety::weakTlsIsRefused() {
    QFETCH(QStringList, offered);
    QFETCH(QByteArray, cipher);
    QFETCH(QByteArray, logged);
    QProcess openssl;
    openssl.start("openssl", QStringList{"s_client", "-connect",
                                         "127.0.0.1:" + QString::number(m_server->port()),
                                         "-CAfile", m_server->dir() + "/ca.pem"} +
                                 offered);
    openssl.closeWriteChannel();
    QVERIFY(openssl.waitForFinished(20000));
    const QByteArray out = openssl.readAllStandardOutput();
    if (!cipher.isEmpty()) {
        QVERIFY2(out.contains("Cipher is " + cipher), out.constData());
        return;
    }
    QVERIFY2(out.contains("Cipher is (NONE)"), out.constData());
    // Logged as it happened, at once: not as a handshake that never came.
    QVERIFY2(waitUntil([&] { return logText().contains(logged); }),
             logText().right(600).constData());
}

// Wrong passwords over fresh connections: after peerfailures the peer is locked for a while
// (its log-ons refused unchecked, with a reason the program shows), logged once; another
// address, and the right password from it, are not held back.
void TestServiceSafety::guessingIsLimitedAcrossConnections() {
    const quint16 port =
        startVariant("guarded", "tlscert=\npeerfailures=3\nfailurelock=60\nallow=127.0.0.*\n");
    QVERIFY(port);
    // Looks on from an address of its own, and lifts the lock for the tests after this one.
    RawLineClient onlooker;
    onlooker.setSource("127.0.0.3");
    QVERIFY(onlooker.open(port));
    const auto lift = qScopeGuard([&] { onlooker.execute("K ^KWPGUARD"); });
    QCOMPARE(onlooker.execute("K ^KWPGUARD,^ONLLAST S P0=1").value(2), QByteArray("1"));
    for (int i = 0; i < 3; ++i) {
        RawLineClient guesser;
        QVERIFY(guesser.greet(port));
        QCOMPARE(guesser.logOn("1", "0", "rate" + QByteArray::number(i)).value(2), QByteArray());
    }
    RawLineClient locked;
    QVERIFY(locked.greet(port));
    const QList<QByteArray> held = locked.logOn("1", "0", "demo");
    QCOMPARE(held.value(0), QByteArray("8"));
    QVERIFY(held.value(1).contains("gesperrt"));
    QCOMPARE(onlooker.execute("S P0=^ONLLAST(\"pw\")").value(2), QByteArray("rate2"));
    QCOMPARE(logText().count("127.0.0.1: 3 failed within"), 1);
    QCOMPARE(logText().count("company 1, branch 0: 3 failed within"), 1);

    // The program names the lock, on both server kinds.
    for (const auto kind :
         {ErpServerFixture::ProfileKind::Cache, ErpServerFixture::ProfileKind::Msm}) {
        QTemporaryDir profiles;
        ServerProfile target{kind, "127.0.0.1", QString::number(port)};
        QVERIFY(writeServerProfile(profiles.path() + "/guarded.mco", target));
        RecordedMessages messages;
        ErpServer gateway(messages);
        gateway.settings().profileDirectory = profiles.path();
        const LogonResult logon = gateway.LogOn(ErpServerFixture::demoUser("guarded"));
        QVERIFY(!logon.ok());
        QCOMPARE(logon.failure().reason, LogonFailure::Reason::Rejected);
        QVERIFY(!messages.messages.isEmpty());
        QVERIFY2(messages.messages.last().text.contains("gesperrt"),
                 qPrintable(messages.messages.last().text));
    }
    RawLineClient elsewhere;
    elsewhere.setSource("127.0.0.2");
    QVERIFY(elsewhere.open(port));
}

void TestServiceSafety::resumeTokenEnds_data() {
    QTest::addColumn<QByteArray>("end"); // what ends the owner's log-on
    QTest::addColumn<int>("waitMs");     // before the token is used
    QTest::addColumn<bool>("resumed");
    QTest::newRow("log-on lasts") << QByteArray() << 0 << true;
    QTest::newRow("wrong password on its connection") << QByteArray("fail") << 0 << false;
    QTest::newRow("another log-on on its connection") << QByteArray("logon") << 0 << false;
    QTest::newRow("connection ended, within resumetime") << QByteArray("close") << 0 << true;
    QTest::newRow("connection ended, after resumetime") << QByteArray("close") << 3500 << false;
    QTest::newRow("serving process killed") << QByteArray("kill") << 0 << true;
}

// A token lives with its log-on; when its connection ended (a client that lost its answers
// comes back at once) resumetime seconds more.
void TestServiceSafety::resumeTokenEnds() {
    QFETCH(QByteArray, end);
    QFETCH(int, waitMs);
    QFETCH(bool, resumed);
    const quint16 port = startVariant("resumable", "tlscert=\nresumetime=2\n");
    QVERIFY(port);
    QCOMPARE(evaluateOn(port, "K ^KWPGUARD S P0=1"), QByteArray("1"));
    const QByteArray token = QByteArray("0123456789abcdef").repeated(2);
    RawLineClient owner;
    QVERIFY(owner.open(port));
    const qint64 pid = owner.execute("S P0=$J").value(2).toLongLong();
    QVERIFY(owner.sendFrame("T" + token));
    QCOMPARE(owner.readReply().value(0), QByteArray("0"));
    if (end == "fail")
        QCOMPARE(owner.logOn("1", "0", "falsch").value(0), QByteArray("0"));
    else if (end == "logon")
        QVERIFY(owner.logOn("1", "1", "demo").value(2).startsWith("FILIALE1`"));
    else if (end == "close")
        owner.close();
    else if (end == "kill")
        ::kill(pid_t(pid), SIGKILL);
    if (!end.isEmpty() && end != "fail" && end != "logon")
        QVERIFY(waitUntil([&] { return !ErpServerFixture::processAlive(pid); }));
    QTest::qWait(waitMs);
    RawLineClient fresh;
    QVERIFY(fresh.greet(port));
    QVERIFY(fresh.sendFrame("R" + token));
    QCOMPARE(fresh.readReply().value(2), resumed ? QByteArray("DEMO") : QByteArray());
}

// Connections that log on, take a token and end leave at most maxconnections tokens a user.
void TestServiceSafety::resumeTokensPerUserAreBounded() {
    const quint16 port = startVariant("fewtokens", "tlscert=\nmaxconnections=3\nmaxperpeer=3\n");
    QVERIFY(port);
    QCOMPARE(evaluateOn(port, "K ^KWPTOK S P0=1"), QByteArray("1"));
    for (int i = 0; i < 8; ++i) {
        RawLineClient owner;
        QVERIFY(owner.open(port));
        QVERIFY(owner.sendFrame("T" + QByteArray::number(10 + i).repeated(16)));
        QCOMPARE(owner.readReply().value(0), QByteArray("0"));
    }
    const QByteArray count =
        "N k S P0=0,k=\"\" F  S k=$O(^KWPTOK(k)) Q:k=\"\"  S:^KWPTOK(k)?.E1\"`1`0`DEMO\" P0=P0+1";
    QVERIFY(evaluateOn(port, count).toInt() <= 3);
}

QTEST_GUILESS_MAIN(TestServiceSafety)
#include "tst_servicesafety.moc"
