#include "export/ExportJournal.h"
#include "export/ExportRun.h"
#include "gateway/ServerProfile.h"
#include "tests/export/ConnectedServer.h"
#include "tests/export/NoProgressView.h"
#include "tests/export/PayrollFile.h"
#include "tests/support/DelayProxy.h"
#include "tests/support/RawLineClient.h"
#include "tests/support/TestExportRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// kwpctl export with records in flight against the real line service, when the run stops in
// the middle: what the server stored, what kwpctl printed and what the journal says must
// agree, and a second export afterwards runs as usual.
class ExportFlightTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void faults_data();
    void faults();
    void withoutFlight();
    void stopsInTheProgram_data();
    void stopsInTheProgram();
    void sharedLogOnRunsSideBySide_data();
    void sharedLogOnRunsSideBySide();

private:
    struct Run {
        int exitCode = -1;
        QString out, err;
    };
    QProcess *start(const QString &profile, const QByteArray &ini);
    static Run finish(QProcess &process);
    // The progress record of the run under way in the server: pid`last`begun`state`...
    QByteArray progress();
    // The line records the stand-in stored in batch b.
    int storedInBatch(int b);
    QString journalValue(const QString &err, const QString &field);

    std::unique_ptr<ConnectedServer> server_;
    std::unique_ptr<DelayProxy> proxy_;
    QTemporaryDir dir_;
    std::unique_ptr<PayrollFile> payroll_;
    static constexpr int lines = 300;
};

void ExportFlightTest::initTestCase() {
    server_ = std::make_unique<ConnectedServer>();
    QVERIFY2(server_->ok(), qPrintable(server_->error()));
    ErpServerFixture &fixture = server_->fixture();
    QVERIFY(fixture.writeProfile(server_->profileDir(), QStringLiteral("msm"),
                                 ErpServerFixture::ProfileKind::Msm));
    proxy_ = std::make_unique<DelayProxy>(fixture.port(), 1);
    QVERIFY(proxy_->port() != 0);
    ServerProfile target;
    target.host = QStringLiteral("127.0.0.1");
    target.port = QString::number(proxy_->port());
    QVERIFY(writeServerProfile(server_->profileDir() + QStringLiteral("/proxy.mco"), target));
    QVERIFY(QFile::copy(ErpServerFixture::sourceDir() + QStringLiteral("/demo/kwp1.sql"),
                        dir_.filePath(QStringLiteral("kwp1.sql"))));
    payroll_ = std::make_unique<PayrollFile>(dir_.filePath(QStringLiteral("payroll.db")));
    payroll_->addLines(lines);
    QVERIFY(payroll_->error().isEmpty());
}

void ExportFlightTest::faults_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("fault"); // refuse, kill, stop, cut, slow, closed
    QTest::addColumn<int>("at");        // the line record it strikes
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("stored"); // line records in the server's batch
    const QString all = QString::number(lines + 1) + QLatin1Char('\n');
    for (const QString &profile : {QStringLiteral("test"), QStringLiteral("msm")}) {
        const auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(profile + QLatin1Char(' ') + QLatin1String(name)));
        };
        *row("refused first") << profile << "refuse" << 1 << 1 << "1\n" << 0;
        *row("refused middle") << profile << "refuse" << 150 << 1 << "150\n" << 149;
        *row("refused last") << profile << "refuse" << lines << 1 << "300\n" << lines - 1;
        // The serving process dies within record 120: the record's fate is unknown, nothing
        // after it ran.
        *row("kill -9") << profile << "kill" << 120 << 2 << "120\n+1 ungewiss\n" << 119;
        // Stopped within record 120 past the answer time: unknown; resumed, it ends record
        // 120 and runs nothing after it.
        *row("SIGSTOP") << profile << "stop" << 120 << 2 << "120\n+1 ungewiss\n" << 120;
        *row("slow server") << profile << "slow" << 0 << 0 << all << lines;
    }
    // The link breaks within record 120; the server ends it, and the program learns so.
    QTest::newRow("proxy cut") << "proxy"
                               << "cut" << 120 << 2 << "121\n"
                               << 120;
    // The same break, and the log-on's resume token is gone: nobody can ask how far the run
    // got, and the service goes on with the records it received. All of them are uncertain,
    // and those whose answers the link lost (faults() allows for them).
    QTest::newRow("proxy cut, no progress") << "proxy"
                                            << "cut untold" << 120 << 2 << "120\n+181 ungewiss\n"
                                            << -1;
}

void ExportFlightTest::faults() {
    QFETCH(QString, profile);
    QFETCH(QString, fault);
    QFETCH(int, at);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(int, stored);
    ErpServerFixture &fixture = server_->fixture();
    fixture.killGlobal("^KWPTEST");
    const QByteArray number = QByteArray::number(at);
    if (fault == QLatin1String("refuse"))
        QVERIFY(fixture.setGlobal("^KWPTEST(\"refuse\"," + number + ")", "Nein, danke."));
    else if (fault == QLatin1String("slow"))
        for (int n = 1; n <= lines; n += 25)
            QVERIFY(fixture.setGlobal("^KWPTEST(\"hang\"," + QByteArray::number(n) + ")", "0.1"));
    else
        QVERIFY(fixture.setGlobal("^KWPTEST(\"hang\"," + number + ")", "1"));
    const QByteArray ini =
        fault == QLatin1String("stop") ? "[ErpServer]\nAnswerTimeout=1.5\n" : QByteArray();

    std::unique_ptr<QProcess> process(start(profile, ini));
    qint64 pid = 0;
    if (fault == QLatin1String("kill") || fault == QLatin1String("stop") ||
        fault.startsWith(QLatin1String("cut"))) {
        QTRY_VERIFY_WITH_TIMEOUT(progress().split('`').value(2) == number, 20000);
        pid = progress().split('`').value(0).toLongLong();
        QVERIFY(pid > 0);
        if (fault == QLatin1String("kill"))
            ::kill(pid_t(pid), SIGKILL);
        else if (fault == QLatin1String("stop"))
            ::kill(pid_t(pid), SIGSTOP);
        else {
            if (fault == QLatin1String("cut untold")) {
                fixture.killGlobal("^KWPTOK");
                // The answers the service wrote before the hung record reach the program
                // first: what it then calls certain depends on the service, not on a loaded
                // machine's scheduling.
                QTest::qWait(500);
            }
            proxy_->cut();
        }
    }
    const Run run = finish(*process);
    if (fault == QLatin1String("stop"))
        ::kill(pid_t(pid), SIGCONT);
    if (fault == QLatin1String("cut untold")) {
        // The service sends the answers of records in flight together, a few at a time: those
        // of the records just before the hung one may be lost with the link. Only what was
        // answered counts as certain.
        const int certain = run.out.section(QLatin1Char('\n'), 0, 0).toInt();
        QVERIFY2(certain <= at && certain >= at - 25, qPrintable(run.out));
        out = QStringLiteral("%1\n+%2 ungewiss\n").arg(certain).arg(lines + 1 - certain);
    }
    QVERIFY2(run.out == out, qPrintable(run.out + QLatin1String(" / ") + run.err));
    QCOMPARE(run.exitCode, exitCode);
    if (stored >= 0) {
        QTRY_COMPARE_WITH_TIMEOUT(server_->storedInLastBatch(), stored, 10000);
        QTest::qWait(300); // nothing more arrives later
        QCOMPARE(server_->storedInLastBatch(), stored);
    } else {
        // Whatever the service ran lies within what the program called certain and uncertain.
        QTest::qWait(2000);
        QVERIFY2(server_->storedInLastBatch() >= at - 1 && server_->storedInLastBatch() <= lines,
                 qPrintable(QString::number(server_->storedInLastBatch())));
    }
    QCOMPARE(journalValue(run.err, QStringLiteral("Sätze übernommen")) + QLatin1Char('\n'),
             out.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n'));
    QCOMPARE(journalValue(run.err, QStringLiteral("Ungewiss")).isEmpty(),
             !out.contains(QStringLiteral("ungewiss")));
    if (fault == QLatin1String("cut untold"))
        QCOMPARE(
            journalValue(run.err, QStringLiteral("Ungewiss")),
            QStringLiteral("Zeile %1 bis %2").arg(out.section(QLatin1Char('\n'), 0, 0)).arg(lines));
    // kwpctl journal lists the run as standard output counted it.
    const QString journalPath =
        QRegularExpression(QStringLiteral("Exportjournal: (.*)\n")).match(run.err).captured(1);
    const QList<JournalRun> listed = journalsIn(QFileInfo(journalPath).path(), 1);
    QCOMPARE(listed.value(0).recordsTaken(),
             out.trimmed().replace(QLatin1Char('\n'), QLatin1Char(' ')));

    // A second export behaves as today.
    fixture.killGlobal("^KWPTEST");
    std::unique_ptr<QProcess> again(start(profile, QByteArray()));
    const Run second = finish(*again);
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.out, QString::number(lines + 1) + QLatin1Char('\n'));
    QCOMPARE(server_->storedInLastBatch(), lines);
}

// Records one at a time when the INI says so: the service's progress record stays untouched.
void ExportFlightTest::withoutFlight() {
    ErpServerFixture &fixture = server_->fixture();
    fixture.killGlobal("^KWPTEST");
    fixture.killGlobal("^KWPRUN");
    std::unique_ptr<QProcess> process(
        start(QStringLiteral("test"), "[ErpServer]\nRecordsInFlight=0\n"));
    const Run run = finish(*process);
    QCOMPARE(run.out, QString::number(lines + 1) + QLatin1Char('\n'));
    QCOMPARE(server_->storedInLastBatch(), lines);
    QCOMPARE(progress(), QByteArray());
}

void ExportFlightTest::stopsInTheProgram_data() {
    QTest::addColumn<bool>("databaseCloses"); // else the program ends
    QTest::addColumn<int>("outcome");
    QTest::newRow("program closed") << false << int(ExportRun::Outcome::Abandoned);
    QTest::newRow("payroll database closed") << true << int(ExportRun::Outcome::Stopped);
}

// The program ends, or the payroll database closes, while records are in flight: nothing more
// is sent, the answers of those on their way are awaited, and the count the run keeps is what
// the server stored, as one at a time.
void ExportFlightTest::stopsInTheProgram() {
    QFETCH(bool, databaseCloses);
    QFETCH(int, outcome);
    server_->fixture().killGlobal("^KWPTEST");
    Session &session = server_->session;
    QVERIFY(session.adocon().open({PayrollSource::Kind::Sqlite, payroll_->path()}).ok());
    NoProgressView view;
    TestExportRun run;
    // The first turn comes before the rows; row 99 has the 100th.
    run.onLoop = [&](int turn) {
        if (turn < 99)
            return true;
        if (!databaseCloses)
            return false;
        session.adocon().close();
        return true;
    };
    run.selection = {QStringLiteral("3"), QStringLiteral("202403")};
    run.recordsInFlight = 16;
    QCOMPARE(int(run.run(session, view, ExportRun::countLines)), outcome);
    QCOMPARE(run.end.linesTaken, 98);
    QCOMPARE(server_->storedInLastBatch(), 98);
    session.adocon().close();
}

void ExportFlightTest::sharedLogOnRunsSideBySide_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("inFlight");
    QTest::addColumn<bool>("stopped"); // another connection stops the run instead
    for (const QString &profile : {QStringLiteral("test"), QStringLiteral("msm")}) {
        const auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(profile + QLatin1Char(' ') + QLatin1String(name)));
        };
        *row("in flight") << profile << 16 << false;
        *row("one at a time") << profile << 0 << false;
        *row("stopped on the server") << profile << 16 << true;
    }
}

// Two clerks of one ERP account: a second run of the same log-on, begun in the middle of the
// first on a connection of its own, leaves the first alone; both end with exact counts. A run
// stopped on the server (no such case in the program) says so, not "Ungültige Anfrage".
void ExportFlightTest::sharedLogOnRunsSideBySide() {
    QFETCH(QString, profile);
    QFETCH(int, inFlight);
    QFETCH(bool, stopped);
    ErpServerFixture &fixture = server_->fixture();
    fixture.killGlobal("^KWPTEST");
    const int batch = fixture.lastBatch();
    RecordedMessages messages;
    Session first(messages), second(messages);
    TestExportRun runs[2];
    for (int i = 0; i < 2; ++i) {
        Session &session = i ? second : first;
        session.server().settings().profileDirectory = server_->profileDir();
        QVERIFY(session.server().LogOn(ErpServerFixture::demoUser(profile)).ok());
        QVERIFY(session.adocon().open({PayrollSource::Kind::Sqlite, payroll_->path()}).ok());
        session.setSqltext(server_->session.sqltext());
        runs[i].selection = {QStringLiteral("3"), QStringLiteral("202403")};
        runs[i].recordsInFlight = inFlight;
    }
    // The first run's serving process, to tell its progress record from others of the log-on.
    const QByteArray firstPid = first.server()
                                    .ServerExecute(QStringLiteral("S P0=$J W:$F($ZV,\"MSM\") P0"))
                                    .valueOr(QString())
                                    .toLatin1();
    NoProgressView view;
    ExportRun::Outcome secondOutcome = ExportRun::Outcome::NotStarted;
    runs[0].onLoop = [&](int turn) {
        if (turn != 100)
            return true;
        if (!stopped) {
            secondOutcome = runs[1].run(second, view, ExportRun::countLines);
            return true;
        }
        // Someone of the same log-on asks how far the run got, which stops it.
        const QByteArray id =
            fixture.evaluate("N r S P0=\"\",r=\"\" F  S r=$O(^KWPRUN(\"1`0`DEMO\",r)) Q:r=\"\"  "
                             "S:+^KWPRUN(\"1`0`DEMO\",r)=" +
                             firstPid + " P0=r");
        RawLineClient other;
        return !id.isEmpty() && other.open(fixture.port()) && other.sendFrame("Q" + id) &&
               other.readReply().value(0) == "0";
    };
    const ExportRun::Outcome outcome = runs[0].run(first, view, ExportRun::countLines);
    QCOMPARE(fixture.lastBatch(), batch + (stopped ? 1 : 2));
    QCOMPARE(storedInBatch(batch + 1), int(runs[0].end.linesTaken));
    if (!stopped) {
        QCOMPARE(outcome, ExportRun::Outcome::Completed);
        QCOMPARE(secondOutcome, ExportRun::Outcome::Completed);
        QCOMPARE(runs[0].end.linesTaken, qint64(lines));
        QCOMPARE(storedInBatch(batch + 2), lines);
        QVERIFY(messages.messages.isEmpty());
    } else {
        QCOMPARE(outcome, ExportRun::Outcome::Stopped);
        QVERIFY(runs[0].end.linesTaken >= 90 && runs[0].end.linesTaken < lines);
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages[0].text.contains(QStringLiteral("dort angehalten")),
                 qPrintable(messages.messages[0].text));
        QVERIFY(!runs[0].end.uncertain);
    }
    for (Session *session : {&first, &second}) {
        session->server().ServerLogout();
        session->adocon().close();
    }
}

QProcess *ExportFlightTest::start(const QString &profile, const QByteArray &ini) {
    QFile file(dir_.filePath(QStringLiteral("kwp-import.ini")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("[Regional]\nLocale=de_DE\n[Export]\nJournalDirectory=" +
                   dir_.filePath("journal").toUtf8() + "\n" + ini);
    file.close();
    auto *process = new QProcess;
    process->setWorkingDirectory(dir_.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KWP_PROFILE_DIR"), server_->profileDir());
    env.insert(QStringLiteral("KWP_INI"), file.fileName());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("KWP_PASSWORD"), QStringLiteral("demo"));
    process->setProcessEnvironment(env);
    // Every run here sends the same period again, on purpose.
    process->start(QStringLiteral(KWPCTL_PATH),
                   {QStringLiteral("export"), QStringLiteral("--db"), payroll_->path(),
                    QStringLiteral("--profile"), profile, QStringLiteral("--period"),
                    QStringLiteral("202403"), QStringLiteral("--again")});
    return process;
}

ExportFlightTest::Run ExportFlightTest::finish(QProcess &process) {
    Run run;
    if (!process.waitForFinished(60000))
        process.kill();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    run.exitCode = process.exitCode();
    return run;
}

QByteArray ExportFlightTest::progress() {
    // Records of earlier runs stay a while after their connections ended: the one whose records
    // may still run is this run's.
    return server_->fixture().evaluate(
        "N w,r S P0=\"\",w=\"\" F  S w=$O(^KWPRUN(w)) Q:w=\"\"  S r=\"\" F  S "
        "r=$O(^KWPRUN(w,r)) Q:r=\"\"  S:$D(^KWPRUN(w,r,\"go\")) P0=^KWPRUN(w,r)");
}

int ExportFlightTest::storedInBatch(int b) {
    return server_->fixture()
        .evaluate("N n S P0=0,n=0 F  S n=$O(^KWPIMP(" + QByteArray::number(b) +
                  ",n)) Q:n=\"\"  S P0=P0+1")
        .toInt();
}

QString ExportFlightTest::journalValue(const QString &err, const QString &field) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Exportjournal: (.*)\n")).match(err);
    for (const QStringList &record : readJournalRecords(match.captured(1)))
        if (record.value(0) == QLatin1String("Ende") && record.value(1) == field)
            return record.value(2);
    return QStringLiteral("(none)");
}

QTEST_GUILESS_MAIN(ExportFlightTest)
#include "tst_exportflight.moc"
