/*
 * Measures how one line service bears many clerks exporting at once. Service copies the demo
 * server's configuration with its own port, pid and stop files and limits, starts and stops it
 * through kwplsvc, and finds its processes and resident memory through /proc. Bench writes the
 * payroll file, import settings, server profile and 32 users, and each round launches one kwpctl
 * process per clerk, polls them while sampling the service, then compares each run's reported
 * record count with what the server stored in the new batches. main runs start, prepare, eight
 * rounds, the kill round and the silent check in that order.
 */
#include "demo/payroll/DemoPayroll.h"
#include "gateway/ServerProfile.h"
#include "tests/support/ErpServerFixture.h"
#include "tests/support/RawLineClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

// Many clerks, one ERP server: N = 1, 4, 16 and 32 `kwpctl export`s at once against one line
// service, each clerk with a log-on of its own and all with one shared log-on; then one serving
// process killed while 16 export; then silent connections past the log-on time. Every clerk is
// a process of its own, as on its own workstation. Figures go to standard output.
namespace {
// The one payroll period the demo file is written for and every clerk exports.
const QString period = QStringLiteral("202402");
// Bulk lines written into the demo payroll file, so each export carries this many records besides
// the opening one.
constexpr int linesPerRun = 5000;
// Seconds written as both greeting and log-on time; silent waits two seconds beyond it.
constexpr int logonTimeout = 5;

void print(const QString &line) {
    QTextStream(stdout) << line << Qt::endl;
}

// The first three fields of /proc/loadavg, or an empty string where the file cannot be opened.
QString load() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 2)
                                          : QString();
}

// A listener of its own on the demo server's database, with room for 32 clerks from one
// address and a short log-on time; started and stopped by kwplsvc, by PID.
class Service {
public:
    // The configuration is copied from the demo server's folder, so nothing can start while that
    // server is down.
    bool start() {
        if (!demo.isRunning()) {
            print(QStringLiteral("demo ERP server: ") + demo.error());
            return false;
        }
        QFile base(demo.dir() + QStringLiteral("/kwplsvc.conf"));
        if (!base.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = base.readAll();
        // A free port lets this listener run beside the demo's; the replace only takes effect
        // where the text holds exactly "port=" and the demo's port.
        port = ErpServerFixture::freePort();
        text.replace("port=" + QByteArray::number(demo.port()), "port=" + QByteArray::number(port));
        // Own pid and stop file names keep this service's start and stop apart from the demo
        // service's files.
        text.replace("kwplsvc.pid", "load.pid").replace("kwplsvc.stop", "load.stop");
        // The log-on time counts from the connection's start and is at least the greeting time.
        const QByteArray seconds = QByteArray::number(logonTimeout);
        // 80 connections overall and per peer leaves room beyond 32 concurrent clerks and 20
        // silent connections, all coming from 127.0.0.1.
        text += "\nmaxconnections=80\nmaxperpeer=80\ngreettimeout=" + seconds +
                "\nlogontimeout=" + seconds + "\n";
        conf = demo.dir() + QStringLiteral("/load.conf");
        QFile out(conf);
        // A short write counts as failure, so kwplsvc never starts on a cut-off configuration.
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return false;
        out.close();
        return script(QStringLiteral("start"));
    }
    // conf is set just before the configuration is written, so a Service whose start stopped
    // before that issues no stop.
    ~Service() {
        if (!conf.isEmpty())
            script(QStringLiteral("stop"));
    }

    // The service's processes (listener and serving processes) and their resident memory, KiB.
    std::pair<int, qint64> processes() const {
        // Counts each /proc entry whose command line has the configuration path as one whole
        // argument, which finds the listener and its serving processes without knowing any PID.
        int count = 0;
        qint64 kib = 0;
        const QByteArray mark = QFile::encodeName(conf);
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
            // Entries such as "self" or "sys" give 0 from toLongLong and are skipped before their
            // files are read.
            if (entry.toLongLong() <= 0 || !cmdline.open(QIODevice::ReadOnly) ||
                !cmdline.readAll().split('\0').contains(mark) ||
                !ErpServerFixture::processAlive(entry.toLongLong()))
                continue;
            ++count;
            QFile status(QStringLiteral("/proc/%1/status").arg(entry));
            // VmRSS is given in kB; the first word after the label is summed, and a process gone
            // between the two reads simply adds nothing.
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray &line : status.readAll().split('\n'))
                    if (line.startsWith("VmRSS:"))
                        kib += line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return {count, kib};
    }

    ErpServerFixture demo;
    QString conf;
    quint16 port = 0;

private:
    // Success needs kwplsvc to finish within 60 seconds with exit code 0; its error output goes
    // straight to ours.
    bool script(const QString &command) {
        QProcess kwplsvc;
        kwplsvc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        kwplsvc.start(ErpServerFixture::sourceDir() + QStringLiteral("/gateway/mumps/kwplsvc"),
                      {command, conf});
        return kwplsvc.waitForFinished(60000) && kwplsvc.exitCode() == 0;
    }
};

// One clerk's `kwpctl export`.
struct Clerk {
    std::unique_ptr<QProcess> process;
    QElapsedTimer timer;
    // Run time in ms; -1 means still running, which round's poll loop tests to skip finished
    // clerks.
    qint64 ms = -1;
    qint64 reported = -1; // records taken for certain, opening record included
    // Taken from kwpctl's second output line when it starts with "+", else 0.
    qint64 uncertain = 0;
    // Kept so killMidway can build the key of this clerk's run on the server.
    QString company, branch;
};

// Holds the folder with payroll file, settings and profile shared by every round, and the
// aggregate rate of each normal round for main's 16-to-1 comparison.
class Bench {
public:
    Bench(Service &service, const QString &folder)
        : service_(service)
        , folder_(folder) {}

    // Writes one month of 20 employees with linesPerRun bulk lines, the German import settings
    // with the journal inside the folder, and a profile aimed at the service's port.
    bool prepare() {
        DemoOptions options;
        options.lastPeriod = period;
        options.months = 1;
        options.employees = 20;
        options.bulkLines = linesPerRun;
        options.wageTypesFile =
            ErpServerFixture::sourceDir() + QStringLiteral("/demo/wagetypes.txt");
        const DemoResult result =
            writeDemoPayrollFile(folder_ + QStringLiteral("/payroll.db"), options);
        if (!result.ok) {
            print(QStringLiteral("payroll: ") + result.error);
            return false;
        }
        QFile::copy(ErpServerFixture::sourceDir() + QStringLiteral("/demo/kwp1.sql"),
                    folder_ + QStringLiteral("/kwp1.sql"));
        QFile ini(folder_ + QStringLiteral("/kwp-import.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("[Regional]\nLocale=de_DE\n[Export]\nJournalDirectory=" +
                  QFile::encodeName(folder_) + "/journal\n");
        ini.close();
        ServerProfile target{ServerProfile::Kind::Cache, QStringLiteral("127.0.0.1"),
                             QString::number(service_.port)};
        if (!writeServerProfile(folder_ + QStringLiteral("/load.mco"), target))
            return false;
        // 32 users of their own: company 7, branches 0 to 31, password "load".
        return service_.demo.evaluate(
                   "F b=0:1:31 S ^ONLUSR(7,b,\"load\")=\"LOAD\"_b_\"`1`Sachb. \"_b "
                   "S P0=1") == "1";
    }

    // Runs n clerks at once; prints the figures. killOne: kill -9 one serving process midway.
    bool round(int n, bool shared, bool killOne = false) {
        // Batches numbered above this one are taken as this round's, one per clerk.
        const int batchBefore = service_.demo.lastBatch();
        std::vector<Clerk> clerks(static_cast<size_t>(n));
        QElapsedTimer wall;
        wall.start();
        // Own log-ons: company 7, branch i, password "load"; shared: every clerk uses company 1,
        // branch 0, password "demo".
        for (int i = 0; i < n; ++i)
            start(clerks[size_t(i)], shared ? QStringLiteral("1") : QStringLiteral("7"),
                  shared ? QStringLiteral("0") : QString::number(i),
                  shared ? QStringLiteral("demo") : QStringLiteral("load"));
        int peakProcesses = 0;
        qint64 peakKiB = 0;
        // True from the start in a normal round, so killMidway is never called.
        bool killed = !killOne;
        // Polls until no clerk is left running; each pass waits up to 20 ms per running clerk and
        // samples the service in between, so the peaks are seen under load.
        for (;;) {
            bool running = false;
            for (Clerk &clerk : clerks) {
                if (clerk.ms >= 0)
                    continue;
                // finish is called once per clerk, since it sets ms to 0 or more.
                if (clerk.process->state() == QProcess::NotRunning ||
                    clerk.process->waitForFinished(20))
                    finish(clerk);
                else
                    running = true;
            }
            const auto [count, kib] = service_.processes();
            peakProcesses = qMax(peakProcesses, count);
            peakKiB = qMax(peakKiB, kib);
            // Clerk 3 is the victim, so a kill round needs n of at least 4; the check repeats each
            // pass until its run has taken 1000 records.
            if (!killed)
                killed = killMidway(clerks[3]);
            if (!running)
                break;
        }
        const double seconds = double(wall.nsecsElapsed()) / 1e9;

        std::vector<qint64> times, reported, stored;
        qint64 total = 0;
        bool allDone = true;
        for (const Clerk &clerk : clerks) {
            times.push_back(clerk.ms);
            // The reported figure includes the opening record, so 5001 means 5000 lines; a clerk
            // that printed no count gives -1 here and 0 in total.
            reported.push_back(clerk.reported - 1);
            total += qMax<qint64>(0, clerk.reported - 1);
            allDone = allDone && clerk.process->exitCode() == 0;
        }
        // For each new batch, counts the subscripts directly under ^KWPIMP(batch).
        for (int b = batchBefore + 1; b <= service_.demo.lastBatch(); ++b)
            stored.push_back(service_.demo
                                 .evaluate("N n S P0=0,n=0 F  S n=$O(^KWPIMP(" +
                                           QByteArray::number(b) + ",n)) Q:n=\"\"  S P0=P0+1")
                                 .toLongLong());
        std::sort(times.begin(), times.end());
        std::sort(reported.begin(), reported.end());
        std::sort(stored.begin(), stored.end());
        // Both lists are sorted, so runs are paired by count rather than by clerk; a batch count
        // other than n also makes them differ.
        const bool exact = stored == reported;
        if (!killOne)
            print(QStringLiteral("%1 clerk%2, %3: %4 lines in %5 s = %6 lines/s; run %7 s median, "
                                 "%8 s slowest; service %9 processes, %10 MiB (peak); %11")
                      .arg(n)
                      .arg(n == 1 ? "" : "s")
                      .arg(shared ? QStringLiteral("one shared log-on")
                                  : QStringLiteral("own log-ons"))
                      .arg(total)
                      .arg(seconds, 0, 'f', 2)
                      .arg(double(total) / seconds, 0, 'f', 0)
                      .arg(double(times[times.size() / 2]) / 1000, 0, 'f', 2)
                      .arg(double(times.back()) / 1000, 0, 'f', 2)
                      .arg(peakProcesses)
                      .arg(double(peakKiB) / 1024, 0, 'f', 1)
                      .arg(exact ? QStringLiteral("stored = reported for every run")
                                 : QStringLiteral("STORED DIFFERS FROM REPORTED")));
        // The kill round is judged by victim and survivors only and stores no rate.
        if (killOne) {
            // The killed run's batch is the one that is not complete; a record the process was
            // inside when it died is reported uncertain, and may or may not be stored.
            const Clerk &victim = clerks[3];
            const qint64 taken = victim.reported - 1;
            // stored is sorted and only the victim's batch is short, so its last entry is a
            // complete run's count.
            const qint64 complete = stored.back();
            // Example: fifteen batches of 5000 and one of 1234 sort to 1234 first, which is taken
            // as the victim's; with no differing count the victim is taken to have stored a full
            // run.
            const auto part = std::find_if(stored.begin(), stored.end(),
                                           [&](qint64 count) { return count != complete; });
            const qint64 storedVictim = part == stored.end() ? complete : *part;
            // Each other clerk must exit 0 and report exactly complete + 1, the opening record
            // included.
            const bool othersDone = std::all_of(clerks.begin(), clerks.end(), [&](const Clerk &c) {
                return &c == &victim || (c.process->exitCode() == 0 && c.reported == complete + 1);
            });
            // Taken 1200 with 1 uncertain accepts a stored 1200 or 1201 and nothing else.
            const bool victimExact =
                storedVictim >= taken && storedVictim <= taken + victim.uncertain;
            print(
                QStringLiteral("    killed clerk: kwpctl reported %1 lines taken%2 (exit %3), the "
                               "server stored %4: %5; the other %6 completed untouched: %7")
                    .arg(taken)
                    .arg(victim.uncertain ? QStringLiteral(" +%1 uncertain").arg(victim.uncertain)
                                          : QString())
                    .arg(victim.process->exitCode())
                    .arg(storedVictim)
                    .arg(victimExact ? QStringLiteral("exact") : QStringLiteral("NOT EXACT"))
                    .arg(n - 1)
                    .arg(othersDone ? QStringLiteral("yes") : QStringLiteral("NO")));
            return victimExact && othersDone;
        }
        if (!allDone)
            print(QStringLiteral("    NOT EVERY RUN COMPLETED"));
        // Lines per second of the round, read back by rate.
        rates_[{n, shared}] = double(total) / seconds;
        return exact && allDone;
    }

    // Connections that greet and never log on hold no place once the log-on time is over.
    void silent(int n) {
        std::vector<std::unique_ptr<RawLineClient>> clients;
        for (int i = 0; i < n; ++i) {
            clients.push_back(std::make_unique<RawLineClient>());
            clients.back()->greet(service_.port);
        }
        // One less for the listener, which the command line match counts too.
        const int held = service_.processes().first - 1;
        QThread::sleep(logonTimeout + 2);
        print(QStringLiteral("%1 connections greeting and staying silent: %2 serving processes, "
                             "%3 left %4 s later (log-on time %5 s)")
                  .arg(n)
                  .arg(held)
                  .arg(service_.processes().first - 1)
                  .arg(logonTimeout + 2)
                  .arg(logonTimeout));
    }

    // 0 for a pair whose round never stored a rate.
    double rate(int n, bool shared) const { return rates_.value({n, shared}); }

private:
    // The environment points profile, settings and config home into the folder, so every clerk
    // reads the bench's files; the password goes by environment.
    void start(Clerk &clerk, const QString &company, const QString &branch,
               const QString &password) {
        clerk.company = company;
        clerk.branch = branch;
        clerk.process = std::make_unique<QProcess>();
        clerk.process->setWorkingDirectory(folder_);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KWP_PROFILE_DIR"), folder_);
        env.insert(QStringLiteral("KWP_INI"), folder_ + QStringLiteral("/kwp-import.ini"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_ + QStringLiteral("/config"));
        env.insert(QStringLiteral("KWP_PASSWORD"), password);
        clerk.process->setProcessEnvironment(env);
        // Started just before launch, so ms includes kwpctl's start-up.
        clerk.timer.start();
        // Every clerk exports clients 3 and 999 of the same period through profile "load"; only
        // company, branch and password differ.
        clerk.process->start(QStringLiteral(KWPCTL_PATH),
                             {QStringLiteral("export"), QStringLiteral("--db"),
                              folder_ + QStringLiteral("/payroll.db"), QStringLiteral("--period"),
                              period, QStringLiteral("--clients"), QStringLiteral("3,999"),
                              QStringLiteral("--profile"), QStringLiteral("load"),
                              QStringLiteral("--company"), company, QStringLiteral("--branch"),
                              branch});
    }

    // Line one of standard output is the count taken; line two, when it starts with "+", gives the
    // uncertain count up to its first space. Error output is shown only when a failed run printed
    // no count.
    static void finish(Clerk &clerk) {
        clerk.ms = clerk.timer.elapsed();
        const QStringList out =
            QString::fromLatin1(clerk.process->readAllStandardOutput()).split('\n');
        clerk.reported = out.value(0).toLongLong();
        if (out.value(1).startsWith('+'))
            clerk.uncertain = out.value(1).mid(1).section(' ', 0, 0).toLongLong();
        if (clerk.process->exitCode() != 0 && clerk.reported <= 0)
            QTextStream(stderr) << clerk.process->readAllStandardError();
    }

    // Kills the clerk's serving process once its run has taken a thousand records.
    bool killMidway(const Clerk &clerk) {
        // Quoted key of company, branch and "LOAD" plus branch; for clerk 3 with own log-ons that
        // is 7, 3 and LOAD3, joined by backticks.
        const QByteArray who = "\"" + clerk.company.toLatin1() + "`" + clerk.branch.toLatin1() +
                               "`LOAD" + clerk.branch.toLatin1() + "\"";
        // Walks the runs under ^KWPRUN(key) and keeps the value of the last one that has a "go"
        // node; empty when none has.
        const QByteArray record = service_.demo.evaluate(
            "N r S P0=\"\",r=\"\" F  S r=$O(^KWPRUN(" + who + ",r)) Q:r=\"\"  S:$D(^KWPRUN(" + who +
            ",r,\"go\")) P0=^KWPRUN(" + who + ",r)");
        // The value's first backtick piece is read as the serving process's PID, the second as
        // records taken; under 1000 returns false, so round tries again next pass.
        if (record.split('`').value(1).toLongLong() < 1000)
            return false;
        ::kill(pid_t(record.split('`').value(0).toLongLong()), SIGKILL);
        return true;
    }

    Service &service_;
    QString folder_;
    QMap<std::pair<int, bool>, double> rates_;
};
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // Removed with its contents when main returns.
    QTemporaryDir folder;
    Service service;
    print(QStringLiteral("Load benchmark: %1 lines a run; load average before: %2")
              .arg(linesPerRun)
              .arg(load()));
    // Setup failures end with 2, failed rounds with 1.
    if (!service.start())
        return 2;
    Bench bench(service, folder.path());
    if (!bench.prepare())
        return 2;
    bool ok = true;
    for (const bool shared : {false, true})
        for (const int n : {1, 4, 16, 32})
            ok = bench.round(n, shared) && ok;
    for (const bool shared : {false, true})
        print(QStringLiteral("    %1: aggregate at 16 clerks / one clerk = %2 (target >= 1)")
                  .arg(shared ? QStringLiteral("shared log-on") : QStringLiteral("own log-ons"))
                  .arg(bench.rate(16, shared) / bench.rate(1, shared), 0, 'f', 2));
    print(QStringLiteral("kill -9 of one serving process while 16 export:"));
    // Own log-ons, so the victim's run has a key of its own on the server.
    ok = bench.round(16, false, true) && ok;
    bench.silent(20);
    print(QStringLiteral("load average after: %1").arg(load()));
    return ok ? 0 : 1;
}
