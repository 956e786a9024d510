/*
 * Times opening and saving the wage type assignment window against the demo ERP server, each set
 * beside the bare round trips it needs. main logs on once through the shared gateway, fills a
 * SQLite Lohnart table with 1000 wage types and, in each of seven rounds, reseeds the assignments
 * on the server, then times bare reads, the window's open, bare writes of the window's values and
 * the window's save, in that order. It prints the medians and their ratios.
 */
#include "gateway/ErpServer.h"
#include "tests/support/ErpServerFixture.h"
#include "wagetypes/AssignmentLines.h"
#include "wagetypes/FMLart.h"
#include "wagetypes/WageTypesController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <functional>

// The window "Lohnarten Zuordnung" on 1,000 wage types with assignments, opened and saved
// against the GT.M demo ERP server through the program's channel, beside the same number of
// bare round trips in the same run: the two read lines per wage type (what opening must send)
// and one write line per wage type (what saving must send). Medians of several rounds,
// interleaved. Run it under "taskset -c 0" to see software costs without the wake-up latency
// of two cores (run.sh does both).
namespace {
constexpr int wageTypes = 1000;
// Odd, so the median is the true middle: index 3 of 7.
constexpr int rounds = 7;

void print(const QString &line) {
    QTextStream(stdout) << line << Qt::endl;
}

[[noreturn]] void fail(const QString &why) {
    print(QStringLiteral("bench_wagetypes: ") + why);
    std::exit(1);
}

// Taken by value, so sorting leaves the caller's list alone; needs at least one value.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Wall time of work in milliseconds, measured in nanoseconds.
double milliseconds(const std::function<void()> &work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The benchmark's one session with the server.
StderrMessages messages;
// Declared after messages, which is constructed first and handed to the gateway; one session
// shared by mustRun and main.
ErpServer gateway(messages);

// Any failed line ends the whole benchmark with exit code 1.
void mustRun(const QString &line) {
    if (!gateway.ServerExecute(line).ok())
        fail(QStringLiteral("line failed: ") + line);
}
} // namespace

int main(int argc, char *argv[]) {
    // Set before QApplication is built, so the window can be created without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;

    ErpServerFixture server;
    if (!server.isRunning())
        fail(server.error());
    // Profile lookup points at the temporary folder, where the "bench" profile is written next.
    qputenv("KWP_PROFILE_DIR", dir.path().toLocal8Bit());
    if (!server.writeProfile(dir.path(), QStringLiteral("bench"),
                             ErpServerFixture::ProfileKind::Cache))
        fail(QStringLiteral("cannot write the profile"));
    const LogonResult logon = gateway.LogOn({QStringLiteral("bench"),
                                             QStringLiteral("1"),
                                             QStringLiteral("0"),
                                             QStringLiteral("demo"),
                                             {}});
    if (!logon.ok())
        fail(QStringLiteral("the demo user's log-on failed: ") + logon.failure().text +
             QLatin1Char(' ') + logon.failure().details);
    mustRun(QStringLiteral("S %=\"`\""));

    QStringList keys;
    {
        // The named connection "lohnart" is fetched again by name in the controller's factory; the
        // block ends this local handle.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lohnart"));
        db.setDatabaseName(dir.filePath(QStringLiteral("payroll.sqlite")));
        QSqlQuery query(db);
        if (!db.open() || !query.exec(QStringLiteral(
                              "create table Lohnart (LA_ID integer primary key, Name text)")))
            fail(db.lastError().text());
        // One transaction around the 1000 inserts of keys 1000 to 1999.
        db.transaction();
        query.prepare(QStringLiteral("insert into Lohnart values (?, ?)"));
        for (int i = 0; i < wageTypes; ++i) {
            keys.append(QString::number(1000 + i));
            query.addBindValue(1000 + i);
            query.addBindValue(QStringLiteral("Lohnart Nummer %1").arg(1000 + i));
            if (!query.exec())
                fail(query.lastError().text());
        }
        db.commit();
    }
    // For i = 1000 the value is 15 and 13 joined by a backtick, since 1000#17 = 14 and 1000#13 =
    // 12.
    const QByteArray seed = "F i=1000:1:" + QByteArray::number(999 + wageTypes) +
                            " S ^PERSP(1,20,i)=(i#17+1)_\"`\"_(i#13+1)";

    WageTypesController controller(
        nullptr,
        {[] { return QSqlDatabase::database(QStringLiteral("lohnart")); }, &gateway, &messages});

    QList<double> bareReads, opens, bareWrites, saves;
    for (int round = 0; round < rounds; ++round) {
        // Killing and reseeding makes every round start from the same data, whatever the previous
        // save wrote.
        server.killGlobal("^PERSP(1,20)");
        server.evaluate(seed);
        // Two read lines per key, 2000 in all.
        bareReads.append(milliseconds([&] {
            for (const QString &key : keys) {
                mustRun(AssignmentLines::read(key, 1));
                mustRun(AssignmentLines::read(key, 2));
            }
        }));
        // processEvents inside the timing counts queued work the opening left behind.
        opens.append(milliseconds([&] {
            controller.open();
            if (!controller.window())
                fail(QStringLiteral("the window did not open"));
            QCoreApplication::processEvents();
        }));
        FMLart *window = controller.window();
        if (window->sheet().rows() != wageTypes)
            fail(QStringLiteral("the window holds %1 wage types").arg(window->sheet().rows()));
        // Writes each row's current value from the window, one line per wage type.
        bareWrites.append(milliseconds([&] {
            for (int row = 0; row < wageTypes; ++row)
                mustRun(AssignmentLines::write(keys.at(row), window->sheet().value(row)));
        }));
        saves.append(milliseconds([&] {
            if (!window->sheet().save(gateway, messages))
                fail(QStringLiteral("the save failed"));
        }));
        // Delivers any deferred deletion posted by the close before the next round opens the
        // window again.
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The ratio is the window's time over the bare time; below 1 means the window needed less than
    // the bare lines.
    const auto report = [](const char *what, double ms, const char *bare, double bareMs) {
        print(QStringLiteral("%1 %2 ms   %3 %4 ms   ratio %5 (target at most 1.30)")
                  .arg(QLatin1String(what), -28)
                  .arg(ms, 8, 'f', 1)
                  .arg(QLatin1String(bare), -32)
                  .arg(bareMs, 8, 'f', 1)
                  .arg(ms / bareMs, 0, 'f', 2));
    };
    print(QStringLiteral("%1 wage types with assignments, medians of %2 rounds")
              .arg(wageTypes)
              .arg(rounds));
    report("open the window:", median(opens), "bare round trips, 2 reads each:", median(bareReads));
    report("save (Speichern):", median(saves),
           "bare round trips, 1 write each:", median(bareWrites));
    gateway.ServerLogout();
    return 0;
}
