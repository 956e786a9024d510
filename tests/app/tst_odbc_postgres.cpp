/*
 * Runs the program's ODBC path against a PostgreSQL server started for the test and compares the
 * result with the SQLite demo. initTestCase must run first. It checks that the Qt ODBC driver and
 * psqlODBC are installed, starts the server, creates a database and a login role, loads the demo
 * payroll and grants that role read access only. The read-only connection string it leaves in odbc
 * is used by both tests, and cleanupTestCase stops the server.
 */
#include "PostgresServer.h"
#include "tests/support/DemoFixture.h"

#include "app/FMStart.h"
#include "core/PayrollDatabase.h"
#include "core/Session.h"
#include "tests/support/RecordedMessages.h"
#include "widgets/ListGrid.h"

#include <QComboBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The ODBC path, as SQL Server takes it in production, against a real PostgreSQL server
// through psqlODBC: the same start-up and preview must show exactly what the SQLite demo shows.
class TestOdbcPostgres : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameStartupAndPreviewAsSqlite();
    void readOnlyLogin();

private:
    // Started in initTestCase and stopped in cleanupTestCase; its connection strings address
    // databases and roles by name.
    PostgresServer server;
    // Connection string for the read-only role, set only at the end of initTestCase.
    QString odbc;
    bool exec(const QString &connection, const QStringList &statements);
};

// Runs the statements in order on a temporary connection named setup and returns whether all
// succeeded. After the first failure, including a failed open, the later statements are skipped,
// so only the first error is logged.
bool TestOdbcPostgres::exec(const QString &connection, const QStringList &statements) {
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "setup");
        db.setDatabaseName(connection);
        if (!db.open()) {
            qWarning("%s", qPrintable(db.lastError().text()));
            ok = false;
        }
        for (const QString &statement : statements) {
            QSqlQuery q(db);
            if (ok && !q.exec(statement)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("setup");
    return ok;
}

void TestOdbcPostgres::initTestCase() {
    QVERIFY2(QSqlDatabase::isDriverAvailable("QODBC"), "Qt ODBC driver missing (libqt6sql6-odbc)");
    QVERIFY2(QFile::exists("/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so") ||
                 QFile::exists("/usr/lib/odbc/psqlodbcw.so"),
             "psqlODBC missing (odbc-postgresql)");
    QVERIFY2(server.start(), qPrintable(server.error()));
    // Creates the database and the role while connected to the postgres database as the superuser,
    // since the kwp database does not exist yet.
    QVERIFY(exec(server.odbcConnectionString("postgres", "postgres"),
                 {"create database kwp", "create role kwpro login password 'QDRAMVK'"}));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "loader");
        db.setDatabaseName(server.odbcConnectionString("kwp", "postgres"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        // Writes the demo payroll over ODBC as the superuser, so PostgreSQL holds the same data
        // the SQLite demo is built from.
        const DemoResult loaded = writeDemoPayroll(db, DemoFolder::standardOptions());
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        db.close();
    }
    QSqlDatabase::removeDatabase("loader");
    // The grant must follow the load: in PostgreSQL, a grant on all tables in a schema covers only
    // tables that exist when it runs.
    QVERIFY(exec(server.odbcConnectionString("kwp", "postgres"),
                 {"grant select on all tables in schema public to kwpro"}));
    odbc = server.odbcConnectionString("kwp", "kwpro", "QDRAMVK");
}

void TestOdbcPostgres::cleanupTestCase() {
    server.stop();
}

void TestOdbcPostgres::sameStartupAndPreviewAsSqlite() {
    DemoFolder demo;
    RecordedMessages messages;
    auto startOn = [&messages](const PayrollSource &source, QStringList *periods,
                               QStringList *clients, QStringList *rows) {
        Session session(messages);
        // A fixed today makes the offered periods independent of the run date, so the expected
        // list 202402, 202401, 202312 holds.
        session.setToday([] { return QDate(2024, 3, 15); });
        FMStart window(session, source);
        // A no-op end hook keeps a start-up failure from ending the test process; the failure
        // shows as a false Form_Load instead.
        window.setEndProgram([](int) {});
        if (!window.Form_Load())
            return false;
        auto *periode = window.findChild<QComboBox *>(QStringLiteral("periode"));
        const ListGridModel &mandant =
            window.findChild<ListGrid *>(QStringLiteral("mandant"))->grid();
        const ListGridModel &list1 = window.findChild<ListGrid *>(QStringLiteral("list1"))->grid();
        for (int i = 0; i < periode->count(); ++i)
            periods->append(periode->itemText(i));
        for (int r = 0; r < mandant.rows(); ++r)
            clients->append(mandant.rowText(r));
        // Selecting 202401 and refreshing fills list1 with that period's preview rows.
        periode->setEditText("202401");
        window.refresh1();
        for (int r = 0; r < list1.rows(); ++r)
            rows->append(list1.rowText(r));
        return true;
    };
    QStringList sqlitePeriods, sqliteClients, sqliteRows;
    QVERIFY(startOn({PayrollSource::Kind::Sqlite, demo.databasePath()}, &sqlitePeriods,
                    &sqliteClients, &sqliteRows));
    QStringList odbcPeriods, odbcClients, odbcRows;
    QVERIFY(
        startOn(payrollSourceFromOption("odbc:" + odbc), &odbcPeriods, &odbcClients, &odbcRows));
    // Messages from both runs are printed before the count is checked, so a failure shows their
    // text and details.
    for (const UserMessage &m : messages.messages)
        qWarning("%s | %s", qPrintable(m.text), qPrintable(m.details));
    QCOMPARE(messages.messages.size(), 0);
    QCOMPARE(odbcPeriods, (QStringList{"202402", "202401", "202312"}));
    QCOMPARE(odbcPeriods, sqlitePeriods);
    QCOMPARE(odbcClients, sqliteClients);
    // More than 50 rows keeps two empty previews from comparing equal.
    QVERIFY(sqliteRows.size() > 50);
    QCOMPARE(odbcRows.size(), sqliteRows.size());
    for (int i = 0; i < odbcRows.size(); ++i)
        QCOMPARE(odbcRows.at(i), sqliteRows.at(i));
}

void TestOdbcPostgres::readOnlyLogin() {
    PayrollConnection adocon;
    QVERIFY(adocon.open(payrollSourceFromOption("odbc:" + odbc)).ok());
    QSqlQuery q(adocon.database());
    // The role holds only select rights, so the server must refuse the delete.
    QVERIFY(!q.exec("delete from FixLA"));
}

QTEST_MAIN(TestOdbcPostgres)
#include "tst_odbc_postgres.moc"
