/*
 * Checks the built Debian packages by unpacking them into a temporary root with dpkg-deb and
 * testing their control fields, installed files, desktop entry, guides, lintian and hardening
 * results, and debug symbols. It then runs the line service from that root against a scratch GT.M
 * database. QtTest runs the slots in their declared order, and the later slots depend on that
 * order. initTestCase fills the root. lineService creates the database, writes m_conf and m_port,
 * and stores a value that systemdUnit reads back. stopService stops the service, runs the database
 * down and clears m_conf, so later calls do nothing.
 */
#include "core/Version.h"
#include "tests/support/ErpServerFixture.h"
#include "tests/support/RawLineClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {
// The line service refuses to run as root: under root the test runs it as this user.
const char serviceUser[] = "nobody";
// Upper limit for each external program, 240000 ms or four minutes; a program still running then
// is killed and reported with exit code -1.
constexpr int ProcessTimeoutMs = 240000;

// Outcome of one external program; an exitCode of -1 means it timed out, crashed or never started.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program, feeds it the input and waits for it to finish. If the program cannot start,
// waitForFinished returns false at once, so a missing tool also ends with exit code -1 and Qt's
// error text in err.
Run run(const QString &program, const QStringList &arguments, const QByteArray &input = {}) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    // Closing stdin sends end of file, so programs that read commands until EOF, such as GDE,
    // finish instead of waiting for more input.
    process.closeWriteChannel();
    Run result;
    if (!process.waitForFinished(ProcessTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = process.errorString().toUtf8();
        return result;
    }
    // A crash counts as -1, so callers that expect 0 fail instead of reading a stray exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Standard output and standard error are separate channels, read only once the program has
    // exited.
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Checks the effective user id, the one that decides whether runuser may switch users.
bool runningAsRoot() {
    return ::geteuid() == 0;
}

// A command as the service's user: under root through runuser, otherwise as it is.
Run runAsService(const QStringList &command, const QByteArray &input = {}) {
    if (!runningAsRoot())
        return run(command.first(), command.mid(1), input);
    // Example: {kwplsvc, start, conf} becomes runuser -u nobody -- kwplsvc start conf.
    return run(QStringLiteral("runuser"),
               QStringList{QStringLiteral("-u"), QLatin1String(serviceUser), QStringLiteral("--")} +
                   command,
               input);
}

// The newest GT.M of the Debian package.
QString gtmDist() {
    const QDir base(QStringLiteral("/usr/lib/x86_64-linux-gnu/fis-gtm"));
    // Version folders are sorted by name and the last one is taken. With no folder the result is
    // an empty string, which lineService rejects.
    const QStringList versions = base.entryList({QStringLiteral("V*")}, QDir::Dirs, QDir::Name);
    return versions.isEmpty() ? QString() : base.filePath(versions.last());
}
} // namespace

// The packages as a user installs them: unpacked into a scratch folder, their programs run
// from there, the line service against a scratch GT.M database.
class PackagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void control_data();
    void control();
    void files_data();
    void files();
    void guidesShowTheirPictures();
    void desktopEntry();
    void kwpctlVersion();
    void lintian_data();
    void lintian();
    void programsHardened();
    void debugSymbolsApart();
    void lineService();
    void systemdUnit();
    void unitConfined();
    void serviceRunsConfined();
    void cleanupTestCase();

private:
    // Builds <dir>/<name>_<versionText>_<architecture>.deb, the file name the packaging script
    // produces for this build's version.
    QString packagePath(const QString &name, const QString &architecture) const;
    // Maps a package-relative path such as usr/bin/kwpctl into the unpacked root.
    QString installed(const QString &path) const { return m_root.filePath(path); }
    QStringList serviceEnvironment() const;
    QStringList packagedPrograms() const;
    bool rotateLog(const QString &log) const;
    void stopService();

    // Folder holding the .deb and .ddeb files, either from KWP_PACKAGE_DIR or the default build
    // folder.
    QString m_packageDir;
    // Both packages are unpacked here; rotateLog also keeps its logrotate configuration and state
    // here.
    QTemporaryDir m_root;
    // Holds the database, the service configuration, its log, PID and stop files, and the object,
    // work and check-routine folders.
    QTemporaryDir m_scratch;
    // Set by lineService once the configuration is written, and cleared by stopService. While it
    // is empty, systemdUnit skips and stopService does nothing.
    QString m_conf;
    // The port lineService chose, reused by systemdUnit so both runs serve the same configuration.
    quint16 m_port = 0;
};

namespace {
// The value of a key of the installed unit's [Service] section.
QString unitValue(const QString &unitFile, const QString &key) {
    // Matches the first line anywhere in the file that starts with "key=" and returns the rest,
    // trimmed. A missing file or key gives an empty string.
    QFile file(unitFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    return {};
}
} // namespace

QString PackagesTest::packagePath(const QString &name, const QString &architecture) const {
    return m_packageDir +
           QStringLiteral("/%1_%2_%3.deb").arg(name, QLatin1String(versionText), architecture);
}

void PackagesTest::initTestCase() {
    // Only the kwp-lineservice package is checked for existence: without it the whole test case is
    // skipped, not failed.
    m_packageDir = qEnvironmentVariable("KWP_PACKAGE_DIR");
    if (m_packageDir.isEmpty())
        m_packageDir = ErpServerFixture::sourceDir() + QStringLiteral("/build-package/packages");
    if (!QFile::exists(packagePath(QStringLiteral("kwp-lineservice"), QStringLiteral("all"))))
        QSKIP("No packages: scripts/package.sh builds them (scripts/run-tests.sh does).");
    QVERIFY(m_root.isValid() && m_scratch.isValid());
    for (const QString &package :
         {packagePath(QStringLiteral("kwp-import"), QStringLiteral("amd64")),
          packagePath(QStringLiteral("kwp-lineservice"), QStringLiteral("all"))}) {
        // Both packages are extracted into the same root, just as dpkg would lay them out side by
        // side.
        const Run unpacked =
            run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package, m_root.path()});
        QVERIFY2(unpacked.exitCode == 0, unpacked.err.constData());
    }
    // Readable for the service's user, as an installation is.
    QVERIFY(QFile::setPermissions(m_root.path(), QFile::permissions(m_root.path()) |
                                                     QFile::ReadOther | QFile::ExeOther));
}

void PackagesTest::control_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("field");
    // Matched as a substring, so a Depends list with version constraints and other packages still
    // passes.
    QTest::addColumn<QString>("expected"); // contained in the field's value
    const QString program = packagePath(QStringLiteral("kwp-import"), QStringLiteral("amd64"));
    const QString service = packagePath(QStringLiteral("kwp-lineservice"), QStringLiteral("all"));
    QTest::newRow("program name") << program << "Package"
                                  << "kwp-import";
    QTest::newRow("program version") << program << "Version" << versionText;
    QTest::newRow("program libraries") << program << "Depends"
                                       << "libqt6widgets6";
    QTest::newRow("program SQLite driver") << program << "Depends"
                                           << "libqt6sql6-sqlite";
    QTest::newRow("program German Qt texts") << program << "Depends"
                                             << "qt6-translations-l10n";
    QTest::newRow("service name") << service << "Package"
                                  << "kwp-lineservice";
    QTest::newRow("service version") << service << "Version" << versionText;
    QTest::newRow("service engine") << service << "Depends"
                                    << "fis-gtm";
}

void PackagesTest::control() {
    QFETCH(QString, package);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    // dpkg-deb -f prints only the value of the named control field.
    const Run fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package, field});
    QCOMPARE(fields.exitCode, 0);
    QVERIFY2(QString::fromUtf8(fields.out).contains(expected), fields.out.constData());
}

void PackagesTest::files_data() {
    QTest::addColumn<QString>("path");
    // Compared exactly, so a data file that ships with an execute bit fails just as a program
    // without one does.
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << "usr/bin/kwp-import" << true;
    QTest::newRow("kwpctl") << "usr/bin/kwpctl" << true;
    QTest::newRow("README") << "usr/share/doc/kwp-import/README.md" << false;
    QTest::newRow("example INI") << "usr/share/doc/kwp-import/kwp-import.ini.example" << false;
    QTest::newRow("service script") << "usr/sbin/kwplsvc" << true;
    QTest::newRow("service routine") << "usr/share/kwp-lineservice/r/KWPLSVC.m" << false;
    QTest::newRow("service configuration")
        << "usr/share/doc/kwp-lineservice/kwplsvc.conf.example" << false;
    QTest::newRow("systemd unit") << "usr/lib/systemd/system/kwplsvc.service" << false;
    QTest::newRow("record of completed runs") << "usr/share/kwp-lineservice/r/KWPDONE.m" << false;
    QTest::newRow("clerk's guide") << "usr/share/doc/kwp-import/hilfe/handbuch.html" << false;
    QTest::newRow("administrator's guide")
        << "usr/share/doc/kwp-import/hilfe/administration.html" << false;
    QTest::newRow("administrator's guide with the service")
        << "usr/share/doc/kwp-lineservice/administration.html" << false;
}

void PackagesTest::guidesShowTheirPictures() {
    // Every picture a guide shows lies beside it.
    static const QRegularExpression picture(QStringLiteral("<img src=\"([^\"]+)\""));
    const QDir help(installed(QStringLiteral("usr/share/doc/kwp-import/hilfe")));
    int pictures = 0;
    for (const QString &guide :
         {QStringLiteral("handbuch.html"), QStringLiteral("administration.html")}) {
        QFile file(help.filePath(guide));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        // The counter runs over both guides together, so the minimum of ten pictures applies to
        // their sum.
        for (auto match = picture.globalMatch(html); match.hasNext(); ++pictures) {
            const QString name = match.next().captured(1);
            QVERIFY2(QFileInfo(help.filePath(name)).isFile(), qPrintable(guide + ": " + name));
        }
    }
    QVERIFY(pictures >= 10);
}

void PackagesTest::files() {
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(installed(path));
    // Fails when the path is missing or is a folder, naming the path.
    QVERIFY2(file.isFile(), qPrintable(path));
    QCOMPARE(file.isExecutable(), executable);
}

void PackagesTest::desktopEntry() {
    // The .desktop file is read as INI, whose group and key=value lines it shares.
    QSettings entry(installed(QStringLiteral("usr/share/applications/kwp-import.desktop")),
                    QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
    const QString exec = entry.value(QStringLiteral("Exec")).toString();
    // Exec is taken as a bare file name under usr/bin; a value with arguments or an absolute path
    // would not resolve and fails.
    QVERIFY(QFileInfo(installed(QStringLiteral("usr/bin/") + exec)).isExecutable());
    const QString icon = entry.value(QStringLiteral("Icon")).toString();
    // The icon name must exist as 32x32 and 256x256 PNG files and as a scalable SVG in the hicolor
    // theme.
    for (const QString &size : {QStringLiteral("32x32"), QStringLiteral("256x256")})
        QVERIFY(QFile::exists(
            installed(QStringLiteral("usr/share/icons/hicolor/%1/apps/%2.png").arg(size, icon))));
    QVERIFY(QFile::exists(installed(QStringLiteral("usr/share/icons/hicolor/scalable/apps/") +
                                    icon + QStringLiteral(".svg"))));
}

void PackagesTest::kwpctlVersion() {
    const Run version =
        run(installed(QStringLiteral("usr/bin/kwpctl")), {QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // Only the first line of the output is compared, so any further lines are free.
    QCOMPARE(QString::fromUtf8(version.out).section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("kwpctl ") + QLatin1String(versionText));
}

void PackagesTest::lintian_data() {
    QTest::addColumn<QString>("package");
    QTest::newRow("kwp-import") << packagePath(QStringLiteral("kwp-import"),
                                               QStringLiteral("amd64"));
    QTest::newRow("kwp-lineservice")
        << packagePath(QStringLiteral("kwp-lineservice"), QStringLiteral("all"));
}

// Debian's checker finds neither an error nor a warning: changelog, copyright, manual pages,
// stripped programs, conffiles.
void PackagesTest::lintian() {
    QFETCH(QString, package);
    // --fail-on error,warning makes lintian exit non-zero on warnings too; its report becomes the
    // failure message.
    const Run check = run(QStringLiteral("lintian"),
                          {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), package});
    QVERIFY2(check.exitCode == 0, (check.out + check.err).constData());
}

QStringList PackagesTest::packagedPrograms() const {
    // Every executable file in the unpacked usr/bin, as full paths inside the root.
    QStringList programs;
    for (const QFileInfo &file :
         QDir(installed(QStringLiteral("usr/bin"))).entryInfoList(QDir::Files | QDir::Executable))
        programs << file.filePath();
    return programs;
}

// Every program of the package carries the hardening Debian builds with. Control-flow
// protection is not asked for: the code is compiled with it, but Debian 12's C start-up files
// carry no such mark, so the linker marks no program of Debian 12 (ls, ssh, Qt's) as having it.
void PackagesTest::programsHardened() {
    const QStringList programs = packagedPrograms();
    // The kwp-import package installs at least kwp-import and kwpctl; fewer means the programs did
    // not unpack.
    QVERIFY(programs.size() >= 2);
    const Run check = run(QStringLiteral("hardening-check"),
                          QStringList{QStringLiteral("--nocfprotection")} + programs);
    QVERIFY2(check.exitCode == 0, (check.out + check.err).constData());
}

// The programs ship stripped; the dbgsym package holds their debug information under their
// build id, where gdb looks for it.
void PackagesTest::debugSymbolsApart() {
    const QString dbgsym =
        m_packageDir +
        QStringLiteral("/kwp-import-dbgsym_%1_amd64.ddeb").arg(QLatin1String(versionText));
    // Lists the debug package's contents once; each program's expected path is then looked up in
    // that listing.
    const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), dbgsym});
    QVERIFY2(contents.exitCode == 0, contents.err.constData());
    for (const QString &program : packagedPrograms()) {
        const Run kind = run(QStringLiteral("file"), {QStringLiteral("-b"), program});
        // file -b prints only the description, which for a stripped ELF contains ", stripped".
        QVERIFY2(kind.out.contains(", stripped"), kind.out.constData());
        const Run notes = run(QStringLiteral("readelf"), {QStringLiteral("-n"), program});
        // Takes the 40 hex digits after "Build ID: ", which is 10 characters long. If that text is
        // missing, indexOf gives -1, the slice is wrong and the lookup below fails.
        const QByteArray id = notes.out.mid(notes.out.indexOf("Build ID: ") + 10, 40);
        // The first two hex digits name the folder and the rest the file: an id starting ab12 is
        // looked up as .build-id/ab/12….debug.
        QVERIFY2(contents.out.contains("/usr/lib/debug/.build-id/" + id.left(2) + '/' + id.mid(2) +
                                       ".debug"),
                 qPrintable(program));
    }
}

QStringList PackagesTest::serviceEnvironment() const {
    // A command prefix, env with GT.M's variables, for the GT.M programs. The global directory is
    // the scratch kwp.gld; routines come from GT.M's own utility library; M mode sets the
    // character set.
    const QString dist = gtmDist();
    return {QStringLiteral("env"), QStringLiteral("gtm_dist=") + dist,
            QStringLiteral("gtmgbldir=") + m_scratch.filePath(QStringLiteral("kwp.gld")),
            QStringLiteral("gtmroutines=") + dist + QStringLiteral("/libgtmutil.so"),
            QStringLiteral("gtm_chset=M")};
}

void PackagesTest::lineService() {
    const QString dist = gtmDist();
    QVERIFY2(!dist.isEmpty(), "GT.M is not installed");
    const QString dir = m_scratch.path();
    // The o folder receives compiled objects through the routines setting below, and run is the
    // service's working folder.
    QVERIFY(QDir(dir).mkpath(QStringLiteral("o")) && QDir(dir).mkpath(QStringLiteral("run")));
    // Under root the service runs as nobody, which must be able to write the scratch folders and
    // the database created in them.
    if (runningAsRoot()) {
        const passwd *user = ::getpwnam(serviceUser);
        QVERIFY(user);
        for (const QString &path : {dir, dir + QStringLiteral("/o"), dir + QStringLiteral("/run")})
            QCOMPARE(::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid), 0);
    }

    // Feeds GDE commands on stdin: they point the DEFAULT segment at the scratch kwp.dat, and exit
    // saves the global directory kwp.gld.
    const Run gde = runAsService(
        serviceEnvironment() + QStringList{dist + QStringLiteral("/mumps"), QStringLiteral("-run"),
                                           QStringLiteral("GDE")},
        QStringLiteral("change -segment DEFAULT -file_name=%1/kwp.dat\nexit\n").arg(dir).toUtf8());
    QVERIFY2(gde.exitCode == 0, gde.err.constData());
    // mupip create then creates the database file that the saved global directory names.
    const Run create =
        runAsService(serviceEnvironment() +
                     QStringList{dist + QStringLiteral("/mupip"), QStringLiteral("create")});
    QVERIFY2(create.exitCode == 0, create.err.constData());

    const quint16 port = ErpServerFixture::freePort();
    m_conf = dir + QStringLiteral("/kwplsvc.conf");
    QFile conf(m_conf);
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // The ERP's password check, as a site has it: the demo user's password is "demo".
    QVERIFY(QDir(dir).mkpath(QStringLiteral("x")));
    QFile check(dir + QStringLiteral("/x/KWPPKGCK.m"));
    QVERIFY(check.open(QIODevice::WriteOnly));
    check.write("KWPPKGCK ; log-on check of the package test\n"
                "CHECK(c,b,p) S P0=$S(c=1&(b=0)&(p=\"demo\"):\"DEMO`1`Paket`1\",1:\"\") Q\n");
    check.close();
    QVERIFY(QFile::setPermissions(check.fileName(),
                                  QFile::permissions(check.fileName()) | QFile::ReadOther));
    m_port = port;
    // The routines value searches the scratch o objects for sources in x (the check routine) and
    // in the installed r folder, then GT.M's utility library.
    conf.write(QStringLiteral("port=%1\nallow=127.0.0.1\nnamespace=KORVEX=%2/kwp.gld\n"
                              "pidfile=%2/kwplsvc.pid\nlogfile=%2/kwplsvc.log\n"
                              "stopfile=%2/kwplsvc.stop\nworkdir=%2/run\n"
                              "logoncheck=CHECK^KWPPKGCK\n"
                              "routines=%2/o(%2/x %3) %4/libgtmutil.so\ngtmdist=%4\n")
                   .arg(port)
                   .arg(dir, installed(QStringLiteral("usr/share/kwp-lineservice/r")), dist)
                   .toUtf8());
    conf.close();

    const QString kwplsvc = installed(QStringLiteral("usr/sbin/kwplsvc"));
    const Run start = runAsService({kwplsvc, QStringLiteral("start"), m_conf});
    QVERIFY2(start.exitCode == 0, start.err.constData());
    // The start command prints the service's PID on standard output.
    const qint64 pid = start.out.trimmed().toLongLong();
    QVERIFY(ErpServerFixture::processAlive(pid));
    // Under root the process must belong to the service's user, shown by the owner of its /proc
    // folder.
    if (runningAsRoot())
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1").arg(pid)).ownerId(),
                 ::getpwnam(serviceUser)->pw_uid);

    RawLineClient client;
    QVERIFY(client.open(port));
    // Stores 42 in ^KWPPKG; systemdUnit later reads it back to show the second run uses the same
    // database.
    QList<QByteArray> reply = client.execute("S ^KWPPKG=6*7 S P0=$G(^KWPPKG)");
    // A successful reply has four fields, with the status 0 first and the value third.
    QVERIFY(reply.size() == 4);
    QCOMPARE(reply[0], QByteArray("0"));
    QCOMPARE(reply[2], QByteArray("42"));
    client.close();

    // Only greeting, without logging on, must get status 5 for a command.
    QVERIFY(client.greet(port));
    QCOMPARE(client.execute("S P0=1").value(0), QByteArray("5")); // not logged on
    client.close();

    // The package's log rotation on this log: renamed, the service's next line starts
    // the live file.
    const QString log = dir + QStringLiteral("/kwplsvc.log");
    QVERIFY(rotateLog(log));
    // A frame naming the namespace NOSUCH, which the configuration does not define, so the service
    // logs it and answers status 2.
    QVERIFY(client.connectTo(port) && client.sendFrame("KWP1CNOSUCH"));
    QCOMPARE(client.readReply().value(0), QByteArray("2")); // an unknown namespace, logged
    client.close();
    QFile rotated(log + QStringLiteral(".1")), live(log);
    QVERIFY(rotated.open(QIODevice::ReadOnly) && live.open(QIODevice::ReadOnly));
    // The start-up line stays in the rotated copy, and the live log holds only what came after
    // rotation.
    QVERIFY(rotated.readAll().contains("listening on port"));
    const QByteArray after = live.readAll();
    QVERIFY2(after.contains("NOSUCH") && !after.contains("listening on port"), after.constData());

    const Run stop = runAsService({kwplsvc, QStringLiteral("stop"), m_conf});
    QCOMPARE(stop.exitCode, 0);
    const Run status = runAsService({kwplsvc, QStringLiteral("status"), m_conf});
    // Once the service is stopped, status reports exit code 1.
    QCOMPARE(status.exitCode, 1);
}

bool PackagesTest::rotateLog(const QString &log) const {
    QFile shipped(installed(QStringLiteral("etc/logrotate.d/kwp-lineservice")));
    if (!shipped.open(QIODevice::ReadOnly))
        return false;
    // Points the shipped configuration at this one log instead of the system log folder.
    QByteArray conf = shipped.readAll().replace("/var/log/kwplsvc/*.log", QFile::encodeName(log));
    const QByteArray account =
        runningAsRoot() ? QByteArray(serviceUser) + " nogroup" : QByteArray();
    // Under root logrotate switches to nobody and nogroup for the files; otherwise the su line is
    // removed, since only root can switch users.
    conf.replace("su kwplsvc kwplsvc", account.isEmpty() ? QByteArray() : "su " + account);
    QFile rotation(m_root.filePath(QStringLiteral("logrotate.conf")));
    if (!rotation.open(QIODevice::WriteOnly) || rotation.write(conf) != conf.size())
        return false;
    rotation.close();
    // -f rotates regardless of the size and age rules; -s keeps the state in the scratch root
    // instead of the system's state file.
    const Run rotate =
        run(QStringLiteral("logrotate"),
            {QStringLiteral("-f"), QStringLiteral("-s"),
             m_root.filePath(QStringLiteral("logrotate.state")), rotation.fileName()});
    if (rotate.exitCode != 0)
        qWarning() << rotate.out << rotate.err;
    // False on any failure, with logrotate's output written as a warning first.
    return rotate.exitCode == 0;
}

// The installed unit confines the service: systemd rates its exposure at most 2.5 (of 10).
void PackagesTest::unitConfined() {
    // --offline analyses the unit file alone, without a running systemd, and --threshold makes the
    // exit code fail above the limit.
    const Run score = run(QStringLiteral("systemd-analyze"),
                          {QStringLiteral("security"), QStringLiteral("--offline=true"),
                           QStringLiteral("--threshold=25"),
                           installed(QStringLiteral("usr/lib/systemd/system/kwplsvc.service"))});
    // Only the last 2000 characters of the report become the message.
    QVERIFY2(score.exitCode == 0, (score.out + score.err).right(2000).constData());
}

// The confinement leaves the service working: under its unit, in a systemd of its own (on an
// overlay of this machine that vanishes with it), with a journaled database.
void PackagesTest::serviceRunsConfined() {
    const Run sandbox =
        run(ErpServerFixture::sourceDir() + QStringLiteral("/tests/packaging/unit-sandbox.sh"),
            {packagePath(QStringLiteral("kwp-import"), QStringLiteral("amd64")),
             packagePath(QStringLiteral("kwp-lineservice"), QStringLiteral("all"))});
    // The script's exit code 77 turns into a skip instead of a failure.
    if (sandbox.exitCode == 77)
        QSKIP("No systemd of its own can run here (needs root and namespaces).");
    QVERIFY2(sandbox.exitCode == 0, (sandbox.out + sandbox.err).constData());
}

// The installed unit passes systemd's own check with the installed files, and its command
// starts the service in the foreground, as systemd would.
void PackagesTest::systemdUnit() {
    if (m_conf.isEmpty())
        QSKIP("lineService did not prepare a database");
    const QString unit = installed(QStringLiteral("usr/lib/systemd/system/kwplsvc.service"));
    // systemd's targets, which the unit's default dependencies name, into the scratch root.
    const QDir targets(QStringLiteral("/usr/lib/systemd/system"));
    // QFile::copy does not overwrite, and a failed copy is ignored; verify below reports any
    // target that is still missing.
    for (const QString &target : targets.entryList({QStringLiteral("*.target")}, QDir::Files))
        QFile::copy(targets.filePath(target),
                    installed(QStringLiteral("usr/lib/systemd/system/")) + target);
    // Its manual page is in the package, not yet where man looks (lintian checks it).
    const Run verify = run(QStringLiteral("systemd-analyze"),
                           {QStringLiteral("verify"), QStringLiteral("--man=no"),
                            QStringLiteral("--root=") + m_root.path(), unit});
    QVERIFY2(verify.exitCode == 0, (verify.out + verify.err).constData());

    // Expects ExecStart to be three words separated by spaces: program, "run" and a configuration
    // path, which is replaced by m_conf when starting.
    QStringList command = unitValue(unit, QStringLiteral("ExecStart")).split(QLatin1Char(' '));
    QCOMPARE(command.size(), 3);
    QCOMPARE(command[1], QStringLiteral("run"));
    // mid(1) drops the first character of the program path; an absolute /usr/sbin/kwplsvc becomes
    // usr/sbin/kwplsvc, which installed() resolves under the unpacked root.
    QVERIFY2(QFileInfo(installed(command[0].mid(1))).isExecutable(), qPrintable(command[0]));
    QProcess service;
    const QStringList asUser =
        runningAsRoot()
            ? QStringList{QStringLiteral("-u"), QLatin1String(serviceUser), QStringLiteral("--")}
            : QStringList();
    // Runs the unit's command in the foreground as a child process, under root through runuser as
    // the service's user.
    service.start(runningAsRoot() ? QStringLiteral("runuser") : installed(command[0].mid(1)),
                  runningAsRoot()
                      ? asUser + QStringList{installed(command[0].mid(1)), command[1], m_conf}
                      : QStringList{command[1], m_conf});
    QVERIFY(service.waitForStarted());
    RawLineClient client;
    bool served = false;
    // Up to 100 attempts 100 ms apart, about ten seconds, for the service to start listening.
    for (int attempt = 0; attempt < 100 && !served; ++attempt) {
        served = client.open(m_port);
        if (!served)
            QThread::msleep(100);
    }
    QVERIFY2(served, service.readAllStandardError().constData());
    // The value's field of the reply must be the 42 that lineService stored.
    QCOMPARE(client.execute("S P0=$G(^KWPPKG)").value(2), QByteArray("42"));
    client.close();
    // The stop command ends the foreground service, which must then exit within ten seconds.
    stopService();
    QVERIFY(service.waitForFinished(10000));
}

void PackagesTest::stopService() {
    // Nothing to stop when no configuration was written or the service was already stopped.
    if (m_conf.isEmpty())
        return;
    // The exit codes of both commands are ignored, as this also runs after a failed test that may
    // have left nothing running.
    runAsService({installed(QStringLiteral("usr/sbin/kwplsvc")), QStringLiteral("stop"), m_conf});
    // Only a database no process uses may be run down; its shared memory would stay.
    runAsService(serviceEnvironment() +
                 QStringList{gtmDist() + QStringLiteral("/mupip"), QStringLiteral("rundown"),
                             QStringLiteral("-region"), QStringLiteral("DEFAULT")});
    // Clearing m_conf makes a second call, as from cleanupTestCase after systemdUnit, do nothing.
    m_conf.clear();
}

void PackagesTest::cleanupTestCase() {
    // Stops a service that a failing slot left running, and frees its database's shared memory.
    stopService();
}

QTEST_GUILESS_MAIN(PackagesTest)
#include "tst_packages.moc"
