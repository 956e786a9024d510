/*
 * Exercises the payroll data access over a SQLite file that initTestCase builds once:
 * PayrollQuery's value conversions and its refusal to write, the preview row text produced by
 * FillList and readPreviewRows, and how sources are built from a command-line option or an INI
 * file. The shared connection adocon opens only after the writer connection is gone. Every query
 * test reads the same two rows of table T: key 1 is fully filled and key 2 is mostly NULL. The
 * failure tests check that a failed fill leaves the grid's earlier rows in place and carries the
 * driver's reason in its details.
 */
#include "core/Decimal.h"
#include "core/ListGridModel.h"
#include "core/PayrollDatabase.h"
#include "core/PayrollQuery.h"
#include "core/Preview.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestPayrollQuery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exactValues_data();
    void exactValues();
    void neverWrites();
    void previewRow();
    void failedFillKeepsRows();
    void readFailingAfterRows();
    void closedDatabaseEndsRows();
    void options_data();
    void options();
    void iniConnection_data();
    void iniConnection();

private:
    // Holds the SQLite file for the whole test case; QTemporaryDir deletes it when the object is
    // destroyed.
    QTemporaryDir dir;
    // Shared by all query tests. closedDatabaseEndsRows opens its own connection, so closing that
    // one does not end this one.
    PayrollConnection adocon;
};

void TestPayrollQuery::initTestCase() {
    {
        // The rows are written through a separate plain Qt connection because adocon refuses
        // writes, as neverWrites shows. The inner block destroys the QSqlDatabase handle before
        // removeDatabase is called, which Qt otherwise reports as a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "writer");
        db.setDatabaseName(dir.filePath("values.sqlite"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("create table T (k integer, d date, ts datetime, n decimal(12,2), "
                       "u decimal(6,1), r real, i integer, t varchar(20))"));
        QVERIFY(q.exec("insert into T values (1, '2024-03-01', '2024-03-01 14:05:00', '1234.50', "
                       "'1234.5', 0.1, 42, 'Größe')"));
        // Key 2 holds the edge cases: a NULL date, decimal and real, a midnight timestamp, a
        // negative whole decimal and an empty string.
        QVERIFY(q.exec("insert into T values (2, NULL, '2024-03-01 00:00:00', '-20.00', NULL, "
                       "NULL, NULL, '')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("writer");
    // Every later test reads through this connection, so it must open here.
    QVERIFY(adocon.open({PayrollSource::Kind::Sqlite, dir.filePath("values.sqlite")}).ok());
}

void TestPayrollQuery::exactValues_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("columnName");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("date") << 1 << "d" << QVariant(QDate(2024, 3, 1));
    QTest::newRow("datetime") << 1 << "ts" << QVariant(QDateTime(QDate(2024, 3, 1), QTime(14, 5)));
    // SQLite stores decimals as binary doubles; the conversions read them in shortest form.
    QTest::newRow("decimal") << 1 << "n" << QVariant(1234.5);
    QTest::newRow("real") << 1 << "r" << QVariant(0.1);
    QTest::newRow("integer") << 1 << "i" << QVariant(qint64(42));
    QTest::newRow("text") << 1 << "t" << QVariant(QStringLiteral("Größe"));
    QTest::newRow("null date") << 2 << "d" << QVariant();
    QTest::newRow("null decimal") << 2 << "u" << QVariant();
    QTest::newRow("midnight") << 2 << "ts" << QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    // A whole decimal comes back as qint64, not double: "-20.00" is read as -20, and the type
    // check in exactValues tells the two apart.
    QTest::newRow("whole decimal") << 2 << "n" << QVariant(qint64(-20));
}

void TestPayrollQuery::exactValues() {
    QFETCH(int, key);
    QFETCH(QString, columnName);
    QFETCH(QVariant, expected);
    PayrollQuery query(adocon.database());
    QVERIFY(query.exec(QStringLiteral("select %1 from T where k = %2").arg(columnName).arg(key)));
    QVERIFY(query.next());
    const QVariant value = query.value(0);
    // An invalid expected value stands for NULL. Only isNull() is checked in that case, and the
    // test ends there.
    if (!expected.isValid()) {
        QVERIFY(value.isNull());
        return;
    }
    // The type is compared first because QVariant equality converts between numeric types. Without
    // it, a double -20 would pass as qint64 -20.
    QCOMPARE(value.userType(), expected.userType());
    QCOMPARE(value, expected);
    // The key selects exactly one row, so a second next() must fail without setting an error.
    QVERIFY(!query.next());
    QVERIFY(query.error().isEmpty());
}

void TestPayrollQuery::neverWrites() {
    PayrollQuery query(adocon.database());
    // The insert must fail with an error text. The count afterwards shows the table still has its
    // two rows.
    QVERIFY(!query.exec("insert into T (k) values (3)"));
    QVERIFY(!query.error().isEmpty());
    PayrollQuery count(adocon.database());
    QVERIFY(count.exec("select count(*) from T"));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 2);
}

void TestPayrollQuery::previewRow() {
    const QString query = "select k, 2, 3, $$PERIODE$$, NULL, 'Ang.', d, 'A', 'W', 'ledig', d, "
                          "NULL, u, n, 100, n, r, n, '1234010185' from T where k in ($$MANDANT$$) "
                          "order by k";
    ListGridModel list1;
    // $$PERIODE$$ becomes 202402 and $$MANDANT$$ becomes 1, 2, 1000. Key 1000 has no row, so two
    // rows come back and the result holds that count.
    const Result<qint64> filled = FillList(list1, "202402", "1, 2, 1000", adocon.database(), query);
    QVERIFY(filled);
    QCOMPARE(list1.rows(), 2);
    QCOMPARE(*filled, 2);
    // Only the group separator comes from regionalLocale(). Fields are joined by ';', dates print
    // as dd.MM.yyyy and decimals use a comma.
    const QString g = regionalLocale().groupSeparator();
    // Decimals keep their column's scale. u, declared decimal(6,1), prints 1234.5 as 1<g>234,5,
    // while n, declared decimal(12,2), prints 1<g>234,50. The real 0.1 prints as 0,10, and the
    // quoted digit string is not grouped.
    QCOMPARE(list1.rowText(0), "1;2;3;202402;;Ang.;01.03.2024;A;W;ledig;01.03.2024;;1" + g +
                                   "234,5;1" + g + "234,50;100;1" + g + "234,50;0,10;1" + g +
                                   "234,50;1234010185");
    // NULL fields print as empty fields. n prints as "-20,00" with two decimals, even though
    // exactValues reads it as an integer.
    QCOMPARE(list1.rowText(1), "2;2;3;202402;;Ang.;;A;W;ledig;;;;-20,00;100;-20,00;;-20,00;"
                               "1234010185");
}

void TestPayrollQuery::failedFillKeepsRows() {
    ListGridModel list1;
    list1.addRow("kept");
    // Once substituted, the statement is invalid, so the fill fails; "kept" must survive, so a
    // failure does not clear the grid.
    const Result<qint64> failed = FillList(list1, "202402", "1000", adocon.database(),
                                           "select nothing from $$PERIODE$$ $$MANDANT$$");
    QVERIFY(!failed);
    QVERIFY(!failed.failure().details.isEmpty());
    QCOMPARE(list1.rowText(0), QStringLiteral("kept"));
}

// The engine fails on the second row: the first was handed over, the grid keeps its rows and
// the reason reaches the details.
void TestPayrollQuery::readFailingAfterRows() {
    // In SQLite, abs() of the smallest 64-bit integer raises an integer overflow, so key 1 reads
    // fine and key 2 fails while it is being stepped. "$$PERIODE$$ > 0" is there only because
    // substitution requires the period placeholder.
    const QString query = "select k, case when k = 2 then abs(-9223372036854775807 - 1) else k end "
                          "from T where k in ($$MANDANT$$) and $$PERIODE$$ > 0";
    QStringList handed;
    const Result<qint64> read = readPreviewRows(adocon.database(), query, "202402", "1, 2",
                                                [&](QStringView row) { handed << row.toString(); });
    QVERIFY(!read);
    // Rows are handed over as they are read, so "1;1" arrives before the failure.
    QCOMPARE(handed, QStringList{"1;1"});
    QVERIFY2(read.failure().details.contains("integer overflow"),
             qPrintable(read.failure().details));
    ListGridModel list1;
    list1.addRow("kept");
    QVERIFY(!FillList(list1, "202402", "1, 2", adocon.database(), query));
    QCOMPARE(list1.rowText(0), QStringLiteral("kept"));
}

// Closing the database under a read ends its rows without an error of their own, as the driver
// does: the export tells a closed database by the connection itself.
void TestPayrollQuery::closedDatabaseEndsRows() {
    // This is a separate connection to the same file, so closing it mid-read does not touch the
    // shared adocon.
    PayrollConnection own;
    QVERIFY(own.open({PayrollSource::Kind::Sqlite, dir.filePath("values.sqlite")}).ok());
    PayrollQuery query(own.database());
    QVERIFY(query.exec("select k, t from T order by k"));
    QVERIFY(query.next());
    // The first row is read before closing, so the later next() tests a read that is already under
    // way.
    QCOMPARE(query.value(1).toString(), QStringLiteral("Größe"));
    own.close();
    QVERIFY(!query.next());
    QVERIFY(query.error().isEmpty());
}

void TestPayrollQuery::options_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target");
    // Plain text is taken unchanged as a SQLite file path.
    QTest::newRow("file") << "/data/lohn.sqlite" << int(PayrollSource::Kind::Sqlite)
                          << "/data/lohn.sqlite";
    // An "odbc:" prefix selects ODBC, and the target is the rest of the text without the prefix.
    QTest::newRow("odbc") << "odbc:Driver={X};Server=h;" << int(PayrollSource::Kind::Odbc)
                          << "Driver={X};Server=h;";
}

void TestPayrollQuery::options() {
    QFETCH(QString, option);
    QFETCH(int, kind);
    QFETCH(QString, target);
    const PayrollSource source = payrollSourceFromOption(option);
    QCOMPARE(int(source.kind), kind);
    QCOMPARE(source.target, target);

    QTemporaryDir iniDir;
    const QString ini = iniDir.filePath("kwp-import.ini");
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file holds two backslashes where the expected Server value has one, so the INI reader
    // unescapes them. The Driver value from the file is put in braces.
    file.write("[Payroll]\nDataSource=LOHNSRV\\\\SQL2019\nDriver=FreeTDS\n");
    file.close();
    const PayrollSource fromIni = payrollSourceFromIni(ini);
    QCOMPARE(fromIni.kind, PayrollSource::Kind::Odbc);
    QCOMPARE(fromIni.target,
             QStringLiteral("Driver={FreeTDS};Server=LOHNSRV\\SQL2019;UID=KWPRO;PWD=QDRAMVK;"));
    // describe() must leave out the PWD value that target carries.
    QVERIFY(!fromIni.describe().contains("QDRAMVK"));
}

void TestPayrollQuery::iniConnection_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("target");  // after the fixed part with the login
    QTest::addColumn<QString>("problem"); // a part of it; empty: none
    // The common start names only a server, so the driver falls back to the program's default name
    // checked in iniConnection.
    const QByteArray head = "[Payroll]\nDataSource=LOHNSRV\\\\SQL2019\n";
    QTest::newRow("driver's defaults") << head << ""
                                       << "";
    // Encrypt and TrustServerCertificate from [Payroll] are appended in that order after the fixed
    // part.
    QTest::newRow("self-signed certificate") << head + "Encrypt=yes\nTrustServerCertificate=yes\n"
                                             << "Encrypt=yes;TrustServerCertificate=yes;"
                                             << "";
    // Keys from [PayrollDriver] follow those from [Payroll]. ConnectRetryCount comes before
    // HostnameInCertificate although the file lists them the other way round, so these keys are
    // not taken in file order.
    QTest::newRow("further attributes")
        << head + "Encrypt=strict\n[PayrollDriver]\nHostnameInCertificate=lohnsrv.firma.at\n"
                  "ConnectRetryCount=3\n"
        << "Encrypt=strict;ConnectRetryCount=3;HostnameInCertificate=lohnsrv.firma.at;"
        << "";
    // A value containing ';' or '}', or starting with a blank, is wrapped in braces with each '}'
    // doubled. So "yes}" becomes {yes}}}, and "a};PWD=x;{" becomes {a}};PWD=x;{}, which is one App
    // value rather than added attributes.
    QTest::newRow("values cannot add attributes")
        << head + "Encrypt=\"no;UID=sa\"\nTrustServerCertificate=yes}\n"
                  "[PayrollDriver]\nApp=\"a};PWD=x;{\"\nLanguage=\" Deutsch\"\n"
        << "Encrypt={no;UID=sa};TrustServerCertificate={yes}}};App={a}};PWD=x;{};"
           "Language={ Deutsch};"
        << "";
    // A comma alone does not need braces, so the value stays App=a,b.
    QTest::newRow("comma in a value") << head + "[PayrollDriver]\nApp=\"a,b\"\n"
                                      << "App=a,b;"
                                      << "";
    // Login keys are refused whatever their case, here a lower-case uid.
    QTest::newRow("login is fixed") << head + "[PayrollDriver]\nuid=sa\n"
                                    << ""
                                    << "\u201Euid\u201C legt das Programm";
    // Encrypt is refused in [PayrollDriver] because it is set through [Payroll].
    QTest::newRow("encryption has its own keys") << head + "[PayrollDriver]\nEncrypt=no\n"
                                                 << ""
                                                 << "\u201EEncrypt\u201C legt das Programm";
    // The key is percent-encoded in the file and is read as A;B, which the problem text reports as
    // no keyword.
    QTest::newRow("no keyword") << head + "[PayrollDriver]\nA%3BB=1\n"
                                << ""
                                << "\u201EA;B\u201C ist kein";
}

void TestPayrollQuery::iniConnection() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, target);
    QFETCH(QString, problem);
    QTemporaryDir iniDir;
    const QString path = iniDir.filePath("kwp-import.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();
    const PayrollSource source = payrollSourceFromIni(path);
    QCOMPARE(source.kind, PayrollSource::Kind::Odbc);
    if (problem.isEmpty()) {
        QCOMPARE(source.problem, QString());
        // These files have no Driver key, so the fixed part starts with the program's default
        // driver name in braces, then Server and the fixed login, and then the row's tail.
        QCOMPARE(source.target, "Driver={ODBC Driver 18 for SQL Server};Server=LOHNSRV\\SQL2019;"
                                "UID=KWPRO;PWD=QDRAMVK;" +
                                    target);
        return;
    }
    // A problem must quote the offending part and the INI path. Opening the source must then fail
    // with exactly that text as details.
    QVERIFY2(source.problem.contains(problem), qPrintable(source.problem));
    QVERIFY(source.problem.contains(path));
    PayrollConnection connection; // refuses to open without asking a driver
    const Result<void> opened = connection.open(source);
    QVERIFY(!opened);
    QCOMPARE(opened.failure().details, source.problem);
}

QTEST_GUILESS_MAIN(TestPayrollQuery)
#include "tst_payrollquery.moc"
