/*
 * Measures the main window's preview against simpler ways of reading and showing the same rows.
 * Started with a mode and a database file, the program runs one case and prints one
 * blank-separated line: the case's letter, milliseconds, row count, heap growth in MiB and
 * grid-fill milliseconds. Started otherwise, it builds a demo payroll for each size, starts itself
 * once per case and compares their lines, then times kwpctl and the sqlite3 tool through fork and
 * wait4. Parent and child share nothing but that line's field order.
 */
#include "app/FMStart.h"
#include "core/PayrollDatabase.h"
#include "core/QueryFile.h"
#include "core/Session.h"
#include "demo/payroll/DemoPayroll.h"
#include "widgets/ListGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// Preview of a large period, 100,000 and 1,000,000 rows: (a) a bare forward-only read, (b) the
// whole refresh of the main window, (c) the same rows put into a QTableWidget item by item. Each
// case runs in its own process so that its peak memory is its own. Then kwpctl preview against
// the sqlite3 tool printing the same statement's rows (time), and against its own run on 10,000
// rows (peak memory).
namespace {
// The demo payroll is written for this one month (lastPeriod, months = 1), and every statement
// asks for it.
const QString period = QStringLiteral("202402");
// kwpctl gets the same three clients as "3,999,1000", without blanks.
const QString clients = QStringLiteral("3, 999, 1000");

// Heap in use, large blocks (which the allocator maps on their own) included: the resident
// size says little once the allocator reuses freed pages.
double heapMiB() {
    // Callers take the difference of two readings, so growth can come out negative when a case
    // frees more than it allocates.
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

QString statement(const Session &session) {
    // Every case substitutes the same fixed period and clients into the session's query text, so
    // all of them read identical rows.
    return substituteQuery(session.sqltext(), period, clients).text;
}

void print(const QString &line) {
    QTextStream(stdout) << line << Qt::endl;
}

int bare(Session &session) {
    QSqlQuery query(session.adocon().database());
    // Forward-only, so the driver need not keep the rows already read in order to go back to them.
    query.setForwardOnly(true);
    QElapsedTimer timer;
    timer.start();
    query.exec(statement(session));
    qint64 rows = 0;
    qsizetype chars = 0;
    while (query.next()) {
        // The fixed 19 is the column count the parent reports ("x 19 columns"); the characters are
        // summed so that the conversion counts as work actually used.
        for (int i = 0; i < 19; ++i)
            chars += query.value(i).toString().size();
        ++rows;
    }
    // The trailing 0 gives the line the four fields the parent requires of case (a).
    print(QStringLiteral("a %1 %2 0").arg(timer.nsecsElapsed() / 1e6).arg(rows));
    // Exit status 1 when nothing was read, e.g. an empty period or a statement that failed.
    return chars > 0 ? 0 : 1;
}

// The grid is emptied and painted before the clock starts, so the timed repaint draws only the new
// rows and not the first appearance of the window.
int refresh(Session &session, const PayrollSource &source) {
    FMStart window(session, source);
    window.setEndProgram([](int) {});
    if (!window.Form_Load())
        return 1;
    window.show();
    auto *list1 = window.findChild<ListGrid *>(QStringLiteral("list1"));
    list1->grid().clear();
    list1->viewport()->repaint();
    // The period typed into the combo box is the one refresh1 previews.
    window.findChild<QComboBox *>(QStringLiteral("periode"))->setEditText(period);
    const double before = heapMiB();
    QElapsedTimer timer;
    timer.start();
    window.refresh1();
    list1->viewport()->repaint();
    const double total = timer.nsecsElapsed() / 1e6;
    const double heap = heapMiB() - before;
    // The grid's share alone: the same rows once more into the model, plus the first paint.
    RowTexts rows;
    for (int r = 0; r < list1->grid().rows(); ++r)
        rows.append(list1->grid().rowText(r));
    timer.restart();
    list1->grid().setRows(std::move(rows));
    list1->viewport()->repaint();
    const double fill = timer.nsecsElapsed() / 1e6;
    print(QStringLiteral("b %1 %2 %3 %4")
              .arg(total)
              .arg(window.previewRecords())
              .arg(heap)
              .arg(fill));
    return 0;
}

// The rows are read inside a scope of their own, so the query is gone before the heap is sampled,
// and only the item-by-item fill plus one paint is timed.
int widget(Session &session) {
    QList<QStringList> rows;
    {
        QSqlQuery query(session.adocon().database());
        query.setForwardOnly(true);
        query.exec(statement(session));
        while (query.next()) {
            QStringList cells;
            for (int i = 0; i < 19; ++i)
                cells.append(query.value(i).toString());
            rows.append(cells);
        }
    }
    QTableWidget table(0, 19);
    table.resize(700, 400);
    table.show();
    table.viewport()->repaint();
    const double before = heapMiB();
    QElapsedTimer timer;
    timer.start();
    table.setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 19; ++c)
            table.setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
    table.viewport()->repaint();
    print(QStringLiteral("c %1 %2 %3 0")
              .arg(timer.nsecsElapsed() / 1e6)
              .arg(rows.size())
              .arg(heapMiB() - before));
    return 0;
}

bool buildPayroll(const QString &path, qint64 lines) {
    DemoOptions options;
    options.lastPeriod = period;
    options.months = 1;
    // No regular employees, so the file holds about the requested number of bulk lines for the one
    // period.
    options.employees = 0;
    options.bulkLines = lines;
    options.wageTypesFile = QStringLiteral(KWP_SOURCE_DIR "/demo/wagetypes.txt");
    const DemoResult built = writeDemoPayrollFile(path, options);
    if (!built.ok)
        QTextStream(stderr) << built.error << Qt::endl;
    return built.ok;
}

// A program run with its standard output thrown away: wall time and peak resident memory.
struct Run {
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};
// Forks and execs a command with standard output and error sent to /dev/null and standard input
// taken from input, /dev/null when empty. It returns wall time, exit success and the child's peak
// resident size.
Run runTool(const QStringList &command, const QString &workDir, const QString &input = {}) {
    QList<QByteArray> args;
    for (const QString &arg : command)
        args << QFile::encodeName(arg);
    // argv points into the byte arrays in args, which therefore stay alive until execvp.
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const QByteArray in = QFile::encodeName(input.isEmpty() ? QStringLiteral("/dev/null") : input);
    const QByteArray cwd = QFile::encodeName(workDir);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int inFd = open(in.constData(), O_RDONLY);
        const int nullFd = open("/dev/null", O_WRONLY);
        // 127 reports a failed redirection, chdir or exec to the parent, which then sees a
        // non-zero status and ok false.
        if (inFd < 0 || nullFd < 0 || chdir(cwd.constData()) != 0)
            _exit(127);
        dup2(inFd, 0);
        dup2(nullFd, 1);
        dup2(nullFd, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 also collects the child's resource usage; ru_maxrss is in KiB on Linux, so dividing by
    // 1024 gives MiB.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return {};
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, timer.nsecsElapsed() / 1e9,
            usage.ru_maxrss / 1024.0};
}

// Starts this same program with a mode and a database and splits its standard output at blanks. A
// child that prints nothing yields one empty field, which fails the size checks.
QStringList runCase(const QString &program, const QString &mode, const QString &db) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {mode, db});
    child.waitForFinished(-1);
    return QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}
} // namespace

int main(int argc, char *argv[]) {
    // Offscreen unless the caller chose a platform, so the cases can paint without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    StderrMessages messages;
    Session session(messages);
    session.setToday([] { return QDate(2024, 3, 15); });

    // Three arguments (program, mode, database) mean a single case running in its own process.
    if (args.size() == 3) {
        // The parent copied kwp1.sql into this directory beside the payroll files, and
        // readQueryFile() below is called without a path.
        QDir::setCurrent(QFileInfo(args.at(2)).path());
        const PayrollSource source{PayrollSource::Kind::Sqlite, args.at(2)};
        if (!session.adocon().open(source).ok())
            return 1;
        session.setSqltext(readQueryFile().text);
        if (args.at(1) == QLatin1String("bare"))
            return bare(session);
        if (args.at(1) == QLatin1String("widget"))
            return widget(session);
        // Any mode other than bare or widget runs the refresh case. Its window gets the source
        // itself, so the session's connection is closed first.
        session.adocon().close();
        return refresh(session, source);
    }

    // Sizes to measure; by default 100,000 and 1,000,000 rows.
    QList<qint64> sizes;
    // For example, "bench_preview 50000" measures 50,000 rows only; an argument that is not a
    // number becomes 0.
    for (int i = 1; i < args.size(); ++i)
        sizes << args.at(i).toLongLong();
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    QTemporaryDir dir;
    // Children and the external tools all run in this directory.
    QFile::copy(QStringLiteral(KWP_SOURCE_DIR "/demo/kwp1.sql"), dir.filePath("kwp1.sql"));
    QTextStream out(stdout);
    // kwpctl preview's peak memory for a small file first: it must stay flat in the rows.
    const QString small = dir.filePath(QStringLiteral("small.sqlite"));
    // The 10,000-row run's peak is the baseline that the larger kwpctl runs are held against.
    if (!buildPayroll(small, 10000))
        return 1;
    const Run smallRun = runTool({QStringLiteral(KWPCTL_PATH), QStringLiteral("preview"),
                                  QStringLiteral("--db"), small, QStringLiteral("--period"), period,
                                  QStringLiteral("--clients"), QStringLiteral("3,999,1000")},
                                 dir.path());
    for (const qint64 lines : sizes) {
        const QString db = dir.filePath(QStringLiteral("payroll-%1.sqlite").arg(lines));
        if (!buildPayroll(db, lines))
            return 1;
        const QStringList a = runCase(args.at(0), QStringLiteral("bare"), db);
        const QStringList b = runCase(args.at(0), QStringLiteral("refresh"), db);
        const QStringList c = runCase(args.at(0), QStringLiteral("widget"), db);
        // A failed child leaves too few fields; the whole run ends there.
        if (a.size() < 4 || b.size() < 5 || c.size() < 4) {
            QTextStream(stderr) << "a case failed" << Qt::endl;
            return 1;
        }
        out << "Preview of " << b.at(2) << " rows x 19 columns\n";
        out << QStringLiteral("(a) bare forward-only read, value(i).toString(): %1 ms\n")
                   .arg(a.at(1));
        out << QStringLiteral(
                   "(b) refresh (read, convert, fill grid, first paint): %1 ms, heap +%2 "
                   "MiB; grid fill + first paint alone: %3 ms\n")
                   .arg(b.at(1), b.at(3), b.at(4));
        out << QStringLiteral("(c) QTableWidget item by item + first paint: %1 ms, heap +%2 MiB\n")
                   .arg(c.at(1), c.at(3));
        // For example, a grid fill of 12 ms against 400 ms for (c) gives 0.03, within 0.05. The
        // memory divisor is at least 0.001 MiB, so zero or negative growth in (c) cannot divide by
        // zero.
        const double fillRatio = b.at(4).toDouble() / c.at(1).toDouble();
        const double readRatio = b.at(1).toDouble() / a.at(1).toDouble();
        const double memoryRatio = b.at(3).toDouble() / qMax(0.001, c.at(3).toDouble());
        out << QStringLiteral("grid fill + paint / (c): %1 (target <= 0.05)\n")
                   .arg(fillRatio, 0, 'f', 4);
        out << QStringLiteral("(b) / (a): %1 (target <= 1.5)\n").arg(readRatio, 0, 'f', 2);
        out << QStringLiteral("memory (b) / (c): %1 (target <= 0.1)\n").arg(memoryRatio, 0, 'f', 3);

        // kwpctl preview against the sqlite3 tool printing the same statement's rows.
        QFile statementFile(dir.filePath(QStringLiteral("statement.sql")));
        if (!statementFile.open(QIODevice::WriteOnly))
            return 1;
        // The sqlite3 tool reads the statement from standard input; the ";\n" ends it there.
        statementFile.write(
            substituteQuery(readQueryFile(dir.filePath("kwp1.sql")).text, period, clients)
                .text.toUtf8() +
            ";\n");
        statementFile.close();
        const Run tool = runTool({QStringLiteral("sqlite3"), QStringLiteral("-readonly"), db},
                                 dir.path(), statementFile.fileName());
        const Run kwpctl = runTool({QStringLiteral(KWPCTL_PATH), QStringLiteral("preview"),
                                    QStringLiteral("--db"), db, QStringLiteral("--period"), period,
                                    QStringLiteral("--clients"), QStringLiteral("3,999,1000")},
                                   dir.path());
        // A failed external run skips this size's comparison only. A failed 10,000-row run skips
        // it for every size.
        if (!tool.ok || !kwpctl.ok || !smallRun.ok) {
            out << "kwpctl preview or the sqlite3 tool failed\n";
            continue;
        }
        out << QStringLiteral("kwpctl preview: %1 s, peak %2 MiB (10,000 rows: %3 MiB); sqlite3 "
                              "tool: %4 s, peak %5 MiB\n")
                   .arg(kwpctl.seconds, 0, 'f', 2)
                   .arg(kwpctl.peakMiB, 0, 'f', 1)
                   .arg(smallRun.peakMiB, 0, 'f', 1)
                   .arg(tool.seconds, 0, 'f', 2)
                   .arg(tool.peakMiB, 0, 'f', 1);
        // The memory figure is the peak at this size less the 10,000-row peak: with 35.0 and 28.5
        // MiB that is +6.5, within 20.
        out << QStringLiteral("kwpctl / sqlite3: %1 (target <= 1.3); memory over 10,000 rows: "
                              "+%2 MiB (target <= 20)\n")
                   .arg(kwpctl.seconds / tool.seconds, 0, 'f', 2)
                   .arg(kwpctl.peakMiB - smallRun.peakMiB, 0, 'f', 1);
        out.flush();
    }
    return 0;
}
