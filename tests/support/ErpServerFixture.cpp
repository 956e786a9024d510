/*
 * Starts a demo ERP server through the source tree's demo/erp-server script, on a free port and in
 * its own temporary folder. It keeps the PID the script prints, and it stops or kills the server
 * again. The constructor and restart() try start() up to three times, and the destructor runs
 * stop(). Tests talk to the server through one RawLineClient, opened on first use by evaluate()
 * and dropped on any failure; global(), setGlobal() and killGlobal() build M lines on top of
 * evaluate(). stop(), restart() and kill() each drop that client first, so the next evaluate()
 * connects afresh.
 */
#include "tests/support/ErpServerFixture.h"

#include "gateway/ServerProfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include <csignal>

namespace {
// Bounds both the start script and the stop script, in milliseconds.
constexpr int StartTimeoutMs = 60000;
}

ErpServerFixture::ErpServerFixture(const QString &extraRoutines, const QStringList &options)
    : m_extraRoutines(extraRoutines)
    , m_options(options) {
    // Without a usable folder no start is tried, and m_error says why.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // A port found free can be taken by someone else before the service binds it.
    for (int attempt = 0; attempt < 3 && !start(extraRoutines, options); ++attempt) {
    }
}

ErpServerFixture::~ErpServerFixture() {
    stop();
}

QString ErpServerFixture::sourceDir() {
    // The environment variable wins over the compiled-in default, so a run can point at another
    // source tree.
    const QString fromEnv = qEnvironmentVariable("KWP_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(KWP_SOURCE_DIR_DEFAULT) : fromEnv;
}

// The second field of /proc/PID/stat is the command name in parentheses, and that name may itself
// contain ')'. The state letter follows the last ')' and a space, so for "42 (erp) S ..." it is S.
// A zombie (Z), a missing entry or a non-positive PID counts as not alive.
bool ErpServerFixture::processAlive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype afterName = text.lastIndexOf(')');
    return afterName > 0 && text.mid(afterName + 2, 1) != "Z";
}

bool ErpServerFixture::writeProfile(const QString &directory, const QString &name,
                                    ProfileKind kind) const {
    ServerProfile target;
    target.kind = kind;
    target.host = QStringLiteral("127.0.0.1");
    target.port = QString::number(m_port);
    // The profile is written to directory/name.mco and points at the loopback address and the port
    // the server was started on.
    return writeServerProfile(directory + QLatin1Char('/') + name + QStringLiteral(".mco"), target)
        .ok();
}

// These are the same values RawLineClient::open() logs on with.
LogonValues ErpServerFixture::demoUser(const QString &profile) {
    LogonValues values;
    values.profile = profile;
    values.company = QStringLiteral("1");
    values.branch = QStringLiteral("0");
    values.password = QStringLiteral("demo");
    return values;
}

// Listening on port 0 lets the OS pick a port. The probe closes when it goes out of scope, so the
// port is free but not held. Gives 0 when listening fails.
quint16 ErpServerFixture::freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0))
        return 0;
    return probe.serverPort();
}

bool ErpServerFixture::start(const QString &extraRoutines, const QStringList &options) {
    m_port = freePort();
    QStringList args{QStringLiteral("start"), QStringLiteral("--dir"), dir(),
                     QStringLiteral("--port"), QString::number(m_port)};
    if (!extraRoutines.isEmpty())
        args << QStringLiteral("--routines") << extraRoutines;
    args << options;
    QProcess script;
    script.start(sourceDir() + QStringLiteral("/demo/erp-server"), args);
    // A failed attempt is a script that times out, fails to start or exits non-zero. Its stderr
    // and the QProcess error text become m_error.
    if (!script.waitForFinished(StartTimeoutMs) || script.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(script.readAllStandardError()) + script.errorString();
        script.kill();
        return false;
    }
    // The PID is the last line of the script's output, and anything before it is ignored. Empty or
    // non-numeric text gives 0, which counts as a failure.
    const QList<QByteArray> lines = script.readAllStandardOutput().trimmed().split('\n');
    m_pid = lines.last().trimmed().toLongLong();
    if (m_pid <= 0)
        m_error = QStringLiteral("erp-server printed no PID");
    return m_pid > 0;
}

void ErpServerFixture::stop() {
    m_client.reset();
    if (m_pid <= 0)
        return;
    QProcess script;
    script.start(sourceDir() + QStringLiteral("/demo/erp-server"),
                 {QStringLiteral("stop"), QStringLiteral("--dir"), dir()});
    // The server is killed directly only when the stop script hangs; m_pid is cleared either way.
    if (!script.waitForFinished(StartTimeoutMs)) {
        script.kill();
        ::kill(pid_t(m_pid), SIGKILL);
    }
    m_pid = 0;
}

bool ErpServerFixture::restart() {
    m_client.reset();
    // The old m_pid is forgotten without running stop(); the stored routines and options are used
    // again.
    m_pid = 0;
    m_error.clear();
    for (int attempt = 0; attempt < 3; ++attempt)
        if (start(m_extraRoutines, m_options))
            return true;
    return false;
}

void ErpServerFixture::kill() {
    m_client.reset();
    if (m_pid > 0)
        ::kill(pid_t(m_pid), SIGKILL);
    // Serving processes mark themselves with their capture file kwplsvc-PID.out.
    const QStringList marks =
        QDir(dir() + QStringLiteral("/run")).entryList({QStringLiteral("kwplsvc-*.out")});
    for (const QString &mark : marks) {
        // The marks look like kwplsvc-1234.out. Skipping the 8 characters of "kwplsvc-" and
        // dropping the 4 of ".out" leaves "1234" (16 - 12 = 4 characters). A name that yields no
        // number gives 0 and is skipped.
        const qint64 child = mark.mid(8, mark.size() - 12).toLongLong();
        if (child > 0)
            ::kill(pid_t(child), SIGKILL);
    }
    // A process that removed its mark while ending still holds the listener's socket: the
    // processes of this server name its configuration in their command line.
    const QByteArray conf = QFile::encodeName(dir() + QStringLiteral("/kwplsvc.conf"));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const qint64 pid = entry.toLongLong();
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // cmdline holds the arguments separated by NUL bytes, so the configuration path must equal
        // one whole argument. Entries that are not numbers, or that vanish before they are read,
        // are skipped.
        if (pid > 0 && cmdline.open(QIODevice::ReadOnly) &&
            cmdline.readAll().split('\0').contains(conf))
            ::kill(pid_t(pid), SIGKILL);
    }
}

QByteArray ErpServerFixture::evaluate(const QByteArray &line, bool *ok) {
    if (ok)
        *ok = false;
    // The client is opened on first use and kept. After a failed open no client is left, so the
    // next call tries again.
    if (!m_client) {
        m_client = std::make_unique<RawLineClient>();
        if (!m_client->open(m_port)) {
            m_client.reset();
            return {};
        }
    }
    const QList<QByteArray> reply = m_client->execute(line);
    // An empty reply means sending, reading or splitting failed. The connection is then dropped
    // rather than reused in an unknown state.
    if (reply.isEmpty()) {
        m_client.reset();
        return {};
    }
    // A code of "0" means the line ran without error. Whatever the code, the bytes returned are
    // the third field, P0.
    if (ok)
        *ok = reply[0] == "0";
    return reply[2];
}

QByteArray ErpServerFixture::global(const QByteArray &reference) {
    // $G gives empty text for a node without a value, so an unset node and an empty value look
    // alike.
    return evaluate("S P0=$G(" + reference + ")");
}

bool ErpServerFixture::setGlobal(const QByteArray &reference, const QByteArray &value) {
    bool ok = false;
    // The value goes through mLiteral, so quotes and control bytes reach the node unchanged.
    evaluate("S " + reference + "=" + mLiteral(value), &ok);
    return ok;
}

bool ErpServerFixture::killGlobal(const QByteArray &reference) {
    bool ok = false;
    evaluate("K " + reference, &ok);
    return ok;
}

int ErpServerFixture::lastBatch() {
    // This is the top node of ^KWPIMP; empty or non-numeric text gives 0.
    return global("^KWPIMP").toInt();
}

QByteArray ErpServerFixture::storedLine(int batch, int n) {
    return global("^KWPIMP(" + QByteArray::number(batch) + "," + QByteArray::number(n) + ")");
}

// Builds an M string expression for any bytes. Printable runs go in quotes with '"' doubled,
// control bytes become $C(n), and the pieces are joined with _. For example, a, newline, b becomes
// "a"_$C(10)_"b", and empty input becomes "".
QByteArray ErpServerFixture::mLiteral(const QByteArray &bytes) {
    QByteArray out;
    bool inString = false;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) {
            // An open quoted run is closed before the $C piece. A $C piece that comes first needs
            // no joining _.
            out += inString ? "\"_" : (out.isEmpty() ? "" : "_");
            out += "$C(" + QByteArray::number(u) + ")";
            inString = false;
            continue;
        }
        if (!inString) {
            out += out.isEmpty() ? "\"" : "_\"";
            inString = true;
        }
        out += c == '"' ? QByteArray("\"\"") : QByteArray(1, c);
    }
    if (inString)
        out += '"';
    return out.isEmpty() ? QByteArray("\"\"") : out;
}
