#include "tests/support/ErpServerFixture.h"
#include "tests/support/RawLineClient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

// The line service under a raw-socket fuzzer: bounded frames of every request kind, mutated
// (bytes flipped, inserted, cut; length digits bent; kinds swapped), sent as a hostile peer
// would, before and after a log-on. Black-box: only the protocol, its log and its processes.
// KWP_SERVICE_FUZZ_SECONDS (per phase, default 4) and KWP_SERVICE_FUZZ_SEED make longer or
// other runs; the seed of a failing run is printed.
class TestServiceFuzz : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noLineBeforeLogOn();
    void mutatedFramesAfterLogOn();
    void noServingProcessError();
    void noProcessLeft();

private:
    struct Figures {
        int sessions = 0;
        int frames = 0;
        int replies = 0;
    };
    // Mutated frames on fresh connections until the time is up; a session begins with a
    // sound greeting (and, when logOn, the demo user's log-on). check sees each request with
    // its reply and returns a fault, or empty text.
    using Check = std::function<QByteArray(const QByteArray &request, const QList<QByteArray> &)>;
    Figures fuzz(bool logOn, const Check &check);
    QByteArray mutated(const QByteArray &seed);
    QByteArray framed(const QByteArray &payload);
    // The serving processes: those naming the configuration, the listener aside.
    QList<qint64> servingProcesses() const;

    std::unique_ptr<ErpServerFixture> m_server;
    QRandomGenerator m_random;
    int m_seconds = 4;
    QList<QByteArray> m_seeds;
};

namespace {
constexpr qsizetype MaxPayload = 4096;
constexpr int ReplyTimeoutMs = 500;

QByteArray field(const QByteArray &bytes) {
    return QByteArray::number(bytes.size()).rightJustified(8, '0') + bytes;
}

// Whether a request is the demo user's sound log-on: the one frame that may log a session on.
bool soundLogOn(const QByteArray &payload) {
    return payload == RawLineClient::logonRequest("1", "0", "demo");
}
} // namespace

void TestServiceFuzz::initTestCase() {
    // The hostile peer and the sound client share one address here: the guard against wrong
    // passwords would soon hold both, so it waits for more failures than a run can send (its
    // own test is in tst_servicesafety).
    m_server = std::make_unique<ErpServerFixture>(
        QString(), QStringList{QStringLiteral("--set"), QStringLiteral("peerfailures=1000000")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    if (const int seconds = qEnvironmentVariableIntValue("KWP_SERVICE_FUZZ_SECONDS"); seconds > 0)
        m_seconds = seconds;
    const quint32 seed = qEnvironmentVariableIsSet("KWP_SERVICE_FUZZ_SEED")
                             ? quint32(qEnvironmentVariableIntValue("KWP_SERVICE_FUZZ_SEED"))
                             : QRandomGenerator::global()->generate();
    m_random.seed(seed);
    qInfo("KWP_SERVICE_FUZZ_SEED=%u, %d s per phase", seed, m_seconds);
    // Every request kind, sound, for the mutator to start from. Each line that runs leaves a
    // mark in ^KWPFUZZ.
    const QByteArray line = "S ^KWPFUZZ($J)=1,P0=1";
    const QByteArray token = "0123456789abcdef0123456789abcdef";
    m_seeds = {"KWP1CKORVEX",
               "KWP1MKORVEX",
               RawLineClient::logonRequest("1", "0", "fuzz"),
               RawLineClient::logonRequest("", "", ""),
               "X0" + line,
               "X1" + line + " W P0",
               "F0" + field("run1") + "00000000" + line,
               "F1" + field("run1") + "00000001" + line,
               "Qrun1",
               "T" + token,
               "R" + token,
               "Z",
               ""};
}

QByteArray TestServiceFuzz::framed(const QByteArray &payload) {
    QByteArray header = QByteArray::number(payload.size()).rightJustified(8, '0');
    switch (m_random.bounded(20)) {
    case 0: // a length that does not fit: the rest is the next frame, or the service waits
        header = QByteArray::number(m_random.bounded(2 * MaxPayload)).rightJustified(8, '0');
        break;
    case 1: // no digits, or a frame beyond the service's limit
        header = m_random.bounded(2) ? QByteArray("0000 12x") : QByteArray("99999999");
        break;
    }
    return header + payload;
}

QByteArray TestServiceFuzz::mutated(const QByteArray &seed) {
    QByteArray bytes = seed;
    const int steps = 1 + m_random.bounded(4);
    for (int step = 0; step < steps; ++step) {
        const qsizetype at = bytes.isEmpty() ? 0 : m_random.bounded(bytes.size());
        switch (m_random.bounded(7)) {
        case 0: // flip a bit
            if (!bytes.isEmpty())
                bytes[at] = char(bytes[at] ^ (1 << m_random.bounded(8)));
            break;
        case 1: // any byte
            if (!bytes.isEmpty())
                bytes[at] = char(m_random.bounded(256));
            break;
        case 2: { // insert a few bytes
            QByteArray extra(m_random.bounded(1, 17), '\0');
            for (char &c : extra)
                c = char(m_random.bounded(256));
            bytes.insert(at, extra);
            break;
        }
        case 3: // cut a piece out
            bytes.remove(at, m_random.bounded(1, 9));
            break;
        case 4: // repeat a piece
            bytes.insert(at, bytes.mid(at, m_random.bounded(1, 65)));
            break;
        case 5: // another kind
            if (!bytes.isEmpty())
                bytes[0] = "XFLQTRZxK\0"[m_random.bounded(10)];
            break;
        case 6: { // bend a length field: eight digits somewhere
            static const QRegularExpression digits(QStringLiteral("[0-9]{8}"));
            const QRegularExpressionMatch match = digits.match(QString::fromLatin1(bytes));
            if (match.hasMatch())
                bytes.replace(match.capturedStart(), 8,
                              QByteArray::number(m_random.bounded(100000)).rightJustified(8, '0'));
            break;
        }
        }
    }
    return bytes.left(MaxPayload);
}

TestServiceFuzz::Figures TestServiceFuzz::fuzz(bool logOn, const Check &check) {
    Figures figures;
    const QDeadlineTimer deadline{std::chrono::seconds(m_seconds)};
    while (!deadline.hasExpired()) {
        RawLineClient client;
        if (!(logOn ? client.open(m_server->port()) : client.greet(m_server->port()))) {
            QTest::qFail("a sound client was not served", __FILE__, __LINE__);
            return figures;
        }
        ++figures.sessions;
        const int frames = 1 + m_random.bounded(40);
        for (int n = 0; n < frames; ++n) {
            QByteArray payload = mutated(m_seeds[m_random.bounded(m_seeds.size())]);
            if (!logOn && soundLogOn(payload))
                continue; // the session stays one that never logged on
            if (!client.sendRaw(framed(payload)))
                break;
            ++figures.frames;
            const QList<QByteArray> reply = client.readReply(ReplyTimeoutMs);
            if (reply.isEmpty())
                break; // closed, or waiting for bytes that never come: a new session
            ++figures.replies;
            if (const QByteArray fault = check(payload, reply); !fault.isEmpty()) {
                QTest::qFail(fault.constData(), __FILE__, __LINE__);
                return figures;
            }
        }
    }
    qInfo("%d sessions, %d frames, %d replies", figures.sessions, figures.frames, figures.replies);
    return figures;
}

// Before a log-on no line runs, however the requests are bent: no reply says one ran, and
// none left its mark.
void TestServiceFuzz::noLineBeforeLogOn() {
    const Figures figures =
        fuzz(false, [](const QByteArray &request, const QList<QByteArray> &reply) {
            const bool runsLines = request.startsWith('X') || request.startsWith('F');
            return runsLines && reply.value(0) == "0" ? "a line was answered before a log-on: " +
                                                            request.left(80).toPercentEncoding()
                                                      : QByteArray();
        });
    QVERIFY(figures.replies > 0);
    RawLineClient client;
    QVERIFY(client.open(m_server->port()));
    QCOMPARE(client.execute("S P0=$D(^KWPFUZZ)").value(2), QByteArray("0"));
}

// After a log-on the bent requests are answered or end their connection; the service goes on
// serving sound clients.
void TestServiceFuzz::mutatedFramesAfterLogOn() {
    const Figures figures = fuzz(true, [](const QByteArray &, const QList<QByteArray> &reply) {
        bool number = false;
        reply.value(0).toLongLong(&number);
        return number ? QByteArray()
                      : "a reply without a code: " + reply.value(0).toPercentEncoding();
    });
    QVERIFY(figures.replies > 0);
    RawLineClient client;
    QVERIFY(client.open(m_server->port()));
    QCOMPARE(client.execute("S P0=6*7").value(2), QByteArray("42"));
}

// Whatever arrived, no serving process (nor the listener) met an error of its own: the log
// names none. What peers sent is quoted in the log; an "error" in there is theirs.
void TestServiceFuzz::noServingProcessError() {
    QFile log(m_server->logFile());
    QVERIFY(log.open(QIODevice::ReadOnly));
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    QStringList errors;
    for (const QString &line : QString::fromLatin1(log.readAll()).split(QLatin1Char('\n')))
        if (QString(line).remove(quoted).contains(QLatin1String("error"), Qt::CaseInsensitive))
            errors << line;
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

QList<qint64> TestServiceFuzz::servingProcesses() const {
    const QByteArray conf = QFile::encodeName(m_server->dir() + QStringLiteral("/kwplsvc.conf"));
    QList<qint64> pids;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const qint64 pid = entry.toLongLong();
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (pid > 0 && pid != m_server->pid() && ErpServerFixture::processAlive(pid) &&
            cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(conf))
            pids << pid;
    }
    return pids;
}

// Every connection is closed now: each serving process has ended with it, while the listener
// goes on.
void TestServiceFuzz::noProcessLeft() {
    QTRY_VERIFY_WITH_TIMEOUT(servingProcesses().isEmpty(), 10000);
    QVERIFY(ErpServerFixture::processAlive(m_server->pid()));
}

QTEST_GUILESS_MAIN(TestServiceFuzz)
#include "tst_servicefuzz.moc"
