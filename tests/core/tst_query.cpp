/*
 * Tests the plain text steps that come before a payroll query: line endings and encoding of query
 * files, placeholder substitution with its period check, the default period for a day, and the
 * client key list built from a grid's marks. Each function is called directly on values from the
 * data tables, and no database is opened.
 */
#include "core/ClientKeys.h"
#include "core/ListGridModel.h"
#include "core/Period.h"
#include "core/QueryFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestQuery : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void readsFiles_data();
    void readsFiles();
    void missingFile();
    void substitution_data();
    void substitution();
    void refusesBadPeriods_data();
    void refusesBadPeriods();
    void missingPlaceholder_data();
    void missingPlaceholder();
    void defaultPeriod_data();
    void defaultPeriod();
    void clientKeys_data();
    void clientKeys();
};

void TestQuery::lines_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    // Empty text stays empty. Any other text ends with every line closed by CR LF, and a final CR
    // LF is added when it is missing.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no line end") << "select 1"
                                 << "select 1\r\n";
    QTest::newRow("CR LF") << "a\r\nb\r\n"
                           << "a\r\nb\r\n";
    // A lone CR or a lone LF each counts as one line end and becomes CR LF; empty lines are kept,
    // never merged.
    QTest::newRow("CR alone") << "a\rb"
                              << "a\r\nb\r\n";
    QTest::newRow("LF alone") << "a\nb\n"
                              << "a\r\nb\r\n";
    QTest::newRow("empty lines kept") << "a\r\n\r\nb"
                                      << "a\r\n\r\nb\r\n";
}

void TestQuery::lines() {
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    QCOMPARE(normaliseQueryLines(raw), expected);
}

void TestQuery::readsFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // Valid UTF-8 is read as UTF-8. Other bytes fall back to Windows-1252, as the next row's ö and
    // ß bytes show.
    QTest::newRow("UTF-8") << QByteArray("-- Größe\nselect 1") << "-- Größe\r\nselect 1\r\n";
    // The literal is split after \xDF so that the 'e' is not read as a further hex digit of that
    // escape.
    QTest::newRow("Windows-1252") << QByteArray("-- Gr\xF6\xDF"
                                                "e\r\nselect 1\r\n")
                                  << "-- Größe\r\nselect 1\r\n";
    // Bytes 0x80-0x9F are letters in Windows-1252, control characters in Latin-1.
    QTest::newRow("Windows-1252 0x80-0x9F")
        << QByteArray("-- \x84Lohn\x93 \x96 5 \x80\n") << "-- \u201ELohn\u201C \u2013 5 \u20AC\r\n";
    // A file that ends inside a UTF-8 sequence is not valid UTF-8, so the whole file is decoded as
    // Windows-1252 and \xC3 becomes Ã.
    QTest::newRow("UTF-8 cut off at the end is Windows-1252")
        << QByteArray("-- \xC3") << "-- \u00C3\r\n";
    // The byte-order mark is dropped from the text.
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBFselect '\xE2\x82\xAC'\n") << "select '\u20AC'\r\n";
    // An empty file still reads successfully, as empty text.
    QTest::newRow("empty file") << QByteArray() << "";
}

void TestQuery::readsFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QFile file(dir.filePath("kwp1.sql"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Reading and normalising happen in one call, so every expected text uses CR LF.
    const QueryFileText read = readQueryFile(file.fileName());
    QVERIFY(read.ok);
    QCOMPARE(read.text, expected);
}

void TestQuery::missingFile() {
    QTemporaryDir dir;
    const QueryFileText read = readQueryFile(dir.filePath("kwp1.sql"));
    QVERIFY(!read.ok);
    // A failed read must name the file it looked for.
    QVERIFY(read.error.contains("kwp1.sql"));
}

void TestQuery::substitution_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both") << "where P=$$PERIODE$$ and M in ($$MANDANT$$)\r\n"
                          << "where P=202402 and M in (3, 999, 1000)\r\n";
    // Only the first occurrence of each placeholder is replaced; later ones stay as they are.
    QTest::newRow("first occurrence only") << "$$PERIODE$$ $$PERIODE$$ $$MANDANT$$ $$MANDANT$$"
                                           << "202402 $$PERIODE$$ 3, 999, 1000 $$MANDANT$$";
    QTest::newRow("at the very end") << "x $$PERIODE$$ ($$MANDANT$$\r\n"
                                     << "x 202402 (3, 999, 1000\r\n";
    // The placeholders can come in either order.
    QTest::newRow("client list before period") << "$$MANDANT$$/$$PERIODE$$"
                                               << "3, 999, 1000/202402";
    // Placeholders are matched case-sensitively.
    QTest::newRow("lower case is not a placeholder") << "$$periode$$ $$PERIODE$$ $$MANDANT$$"
                                                     << "$$periode$$ 202402 3, 999, 1000";
}

void TestQuery::substitution() {
    QFETCH(QString, query);
    QFETCH(QString, expected);
    // Every row is substituted with period 202402 and the client list 3, 999, 1000.
    const Statement s = substituteQuery(query, "202402", "3, 999, 1000");
    QVERIFY(s.ok);
    QCOMPARE(s.text, expected);
}

void TestQuery::refusesBadPeriods_data() {
    QTest::addColumn<QString>("period");
    // A valid period is exactly six characters: a year, then a month from 01 to 12. Nothing is
    // trimmed, so " 202401" fails.
    QTest::newRow("empty") << "";
    QTest::newRow("five digits") << "20241";
    QTest::newRow("seven digits") << "2024011";
    QTest::newRow("month 00") << "202400";
    QTest::newRow("month 13") << "202413";
    QTest::newRow("SQL") << "1 or 1=1";
    QTest::newRow("quote") << "2024'1";
    QTest::newRow("blank") << " 202401";
    // Arabic-Indic digits are refused, so only ASCII 0-9 count as digits.
    QTest::newRow("arabic digits") << QString::fromUtf8("٢٠٢٤٠١");
}

void TestQuery::refusesBadPeriods() {
    QFETCH(QString, period);
    QVERIFY(!isValidPeriod(period));
    // A bad period fails before any text is produced. The text stays empty, and the failure quotes
    // both the expected format and the period that was given.
    const Statement s = substituteQuery("$$PERIODE$$ $$MANDANT$$", period, "1000");
    QVERIFY(!s.ok);
    QVERIFY(s.text.isEmpty());
    QVERIFY(s.failure.text.contains("JJJJMM"));
    QVERIFY(s.failure.text.contains(period));
}

void TestQuery::missingPlaceholder_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("missing");
    QTest::newRow("no period") << "select $$MANDANT$$"
                               << "$$PERIODE$$";
    QTest::newRow("no clients") << "select $$PERIODE$$"
                                << "$$MANDANT$$";
    // An empty query reports the period placeholder, so the period is checked before the client
    // placeholder.
    QTest::newRow("empty query") << ""
                                 << "$$PERIODE$$";
}

void TestQuery::missingPlaceholder() {
    QFETCH(QString, query);
    QFETCH(QString, missing);
    const Statement s = substituteQuery(query, "202401", "1000");
    QVERIFY(!s.ok);
    QVERIFY(s.failure.text.contains(missing));
}

void TestQuery::defaultPeriod_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("period");
    // The default is the month before the given day: 15 March 2024 gives 202402, and 1 January
    // 2025 rolls back to 202412.
    QTest::newRow("March") << QDate(2024, 3, 15) << "202402";
    QTest::newRow("January gives December before") << QDate(2025, 1, 1) << "202412";
    QTest::newRow("December") << QDate(2024, 12, 31) << "202411";
    QTest::newRow("November") << QDate(2024, 11, 1) << "202410";
}

void TestQuery::defaultPeriod() {
    QFETCH(QDate, day);
    QFETCH(QString, period);
    QCOMPARE(::defaultPeriod(day), period);
    // Every default period must also pass isValidPeriod.
    QVERIFY(isValidPeriod(period));
}

void TestQuery::clientKeys_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QString>("keys");
    // The keys are the first field of each marked row, joined with ", ", and 1000 always comes
    // last. With nothing marked, or no rows at all, the list is just 1000.
    QTest::newRow("both marked") << QStringList{"3;A", "999;B"} << QList<int>{0, 1}
                                 << "3, 999, 1000";
    QTest::newRow("none marked") << QStringList{"3;A", "999;B"} << QList<int>{} << "1000";
    QTest::newRow("empty list") << QStringList{} << QList<int>{} << "1000";
    QTest::newRow("second only") << QStringList{"3;A", "999;B"} << QList<int>{1} << "999, 1000";
}

void TestQuery::clientKeys() {
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, marked);
    QFETCH(QString, keys);
    ListGridModel mandant;
    mandant.addColumn("Nr.", 30);
    mandant.addColumn("Mandant", 250);
    mandant.addColumn(QString(), 25);
    for (const QString &row : rows)
        mandant.addRow(row);
    // Only marks in clientMarkColumn select a client.
    for (int row : marked)
        mandant.setChecked(row, clientMarkColumn, true);
    mandant.setChecked(0, 2, true); // a mark in another column does not count
    QCOMPARE(clientKeyList(mandant), keys);
}

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
