/*
 * Runs the built kwpctl binary's preview command as a child process and compares what it prints
 * with the same database read through a Session into a ListGridModel. A successful run must print
 * exactly the grid's row texts, one per line, and mention the row count on stderr. A refused run
 * must exit with code 2, print nothing on stdout and name the problem on stderr. Each data row
 * builds its own demo folder, so runs do not share a database.
 */
#include "tests/support/DemoFixture.h"

#include "core/ClientKeys.h"
#include "core/ListGridModel.h"
#include "core/PayrollDatabase.h"
#include "core/Preview.h"
#include "core/QueryFile.h"
#include "core/Session.h"
#include "tests/support/RecordedMessages.h"

#include <QProcess>
#include <QTest>

// kwpctl preview prints exactly the rows the preview grid receives, and nothing else.
class TestKwpctlPreview : public QObject {
    Q_OBJECT
private slots:
    void sameRowsAsTheGrid_data();
    void sameRowsAsTheGrid();
    void refusals_data();
    void refusals();
};

namespace {
struct Run {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// Adds the "preview" command in front of the arguments and waits up to 60 seconds. Stdout is split
// on newlines, and the empty piece after the final newline is dropped. An empty stdout splits into
// one empty string, so it becomes an empty list, which refusals relies on.
Run kwpctl(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral(KWPCTL_PATH), QStringList{"preview"} + arguments);
    process.waitForFinished(60000);
    Run run;
    run.exitCode = process.exitCode();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    run.out = out.split('\n');
    if (run.out.last().isEmpty())
        run.out.removeLast();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
} // namespace

void TestKwpctlPreview::sameRowsAsTheGrid_data() {
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("clients"); // empty: the clients the main window marks
    QTest::addColumn<QString>("keys");
    QTest::newRow("marked clients") << "202402"
                                    << ""
                                    << "3, 999, 1000";
    QTest::newRow("one client") << "202401"
                                << "3"
                                << "3, 1000";
    QTest::newRow("unlisted client") << "202312"
                                     << "5,42"
                                     << "5, 42, 1000";
}

void TestKwpctlPreview::sameRowsAsTheGrid() {
    QFETCH(QString, period);
    QFETCH(QString, clients);
    QFETCH(QString, keys);
    // Each row gets a fresh demo copy. --clients is passed only when the row names clients;
    // otherwise the command has to work out the marked clients itself.
    DemoFolder demo;
    QStringList arguments{"--db", demo.databasePath(), "--period", period};
    if (!clients.isEmpty())
        arguments << "--clients" << clients;
    const Run run = kwpctl(arguments);
    QCOMPARE(run.exitCode, 0);

    RecordedMessages messages;
    Session session(messages);
    QVERIFY(session.adocon().open({PayrollSource::Kind::Sqlite, demo.databasePath()}).ok());
    session.setSqltext(readQueryFile().text);
    ListGridModel list1;
    QVERIFY(FillList(session, list1, period, keys));
    // An empty grid would let the line-by-line comparison pass with nothing compared, so at least
    // one row is required.
    QVERIFY(list1.rows() > 0);
    QCOMPARE(run.out.size(), list1.rows());
    for (int row = 0; row < list1.rows(); ++row)
        QCOMPARE(run.out.at(row), list1.rowText(row));
    // This only checks that stderr contains the row count somewhere, for example "3" for three
    // rows, not the wording around it.
    QVERIFY(run.err.contains(QString::number(list1.rows())));
}

void TestKwpctlPreview::refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("period pasted into SQL") << QStringList{"--period", "202402 or 1=1"} << "JJJJMM";
    QTest::newRow("client list with SQL") << QStringList{"--clients", "3) or (1=1"} << "Mandanten";
    QTest::newRow("unknown option") << QStringList{"--bogus", "1"} << "--bogus";
    QTest::newRow("missing database")
        << QStringList{"--db", "/nonexistent/x.sqlite"} << "Lohndatenbank";
}

void TestKwpctlPreview::refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    DemoFolder demo;
    // The demo database is supplied unless the row sets --db itself, so only the argument under
    // test is wrong.
    if (!arguments.contains("--db"))
        arguments << "--db" << demo.databasePath();
    const Run run = kwpctl(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestKwpctlPreview)
#include "tst_kwpctlpreview.moc"
