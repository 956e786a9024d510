/*
 * Covers the pieces around the wage-type sheet: category names taken from count and amount fields,
 * string literals sent to the server, the backup file format, and load and save of the assignment.
 * One ConnectedServer serves every test, while init restores % and gives each test a new list
 * model, sheet and empty message list. Failures are made either by rewriting lines on their way to
 * the server or, in one test, by killing a server started for that test alone. Seeding and
 * checking globals go through the fixture directly rather than through the sheet.
 */
#include "core/ListGridModel.h"
#include "core/QueryFile.h"
#include "gateway/ErpServer.h"
#include "gateway/MumpsString.h"
#include "tests/export/ConnectedServer.h"
#include "tests/export/PayrollFile.h"
#include "tests/support/RecordedMessages.h"
#include "tests/wagetypes/WageTypeFixture.h"
#include "wagetypes/AssignmentFile.h"
#include "wagetypes/Categories.h"
#include "wagetypes/PeriodWageTypes.h"
#include "wagetypes/WageTypeSheet.h"
#include "wagetypes/WageTypeTexts.h"

#include <QTest>

#include <memory>

using Nodes = QList<QPair<QByteArray, QByteArray>>;
Q_DECLARE_METATYPE(Nodes)

// Loading and saving the assignment against the GT.M demo ERP server and SQLite Lohnart tables;
// after each save the subtree is read back on a connection of its own. The save's order when a
// line fails: tst_wagetypesave.
class WageTypeSheetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void categoryNames_data();
    void categoryNames();
    void textsReachServerExactly_data();
    void textsReachServerExactly();
    void backupLines_data();
    void backupLines();
    void loadAndSave_data();
    void loadAndSave();
    void saveOwnsWholeSubtree();
    void emptyTable();
    void keysThatNeedQuoting();
    void percentNotBackQuote_data();
    void percentNotBackQuote();
    void lohnartQueryFails();
    void unreadRowsKeepServerValue();
    void unassignedOfPeriod();
    void serverKilledWhileLoading();

private:
    // Gives direct access to the fixture, without the sheet, for seeding, evaluating and reading
    // globals.
    ErpServerFixture &server() { return connected_->fixture(); }
    bool load(const LohnartFile &file) {
        return sheet_->load(file.database(), gateway(), *messages_);
    }
    // While it lives, the lines that contain marker are replaced by a line the server fails.
    LinesRewritten failing(const QString &marker);

    // Created once in initTestCase and shared by every test.
    std::unique_ptr<ConnectedServer> connected_;
    // Points at the shared server's message list; init clears it before each test.
    RecordedMessages *messages_ = nullptr;
    ErpServer &gateway() { return connected_->session.server(); }
    std::unique_ptr<ListGridModel> lalist_;
    std::unique_ptr<WageTypeSheet> sheet_;
};

void WageTypeSheetTest::initTestCase() {
    connected_ = std::make_unique<ConnectedServer>();
    QVERIFY2(connected_->ok(), qPrintable(connected_->error()));
}

void WageTypeSheetTest::init() {
    // Restores % before each test, because percentNotBackQuote kills it or sets another delimiter.
    QVERIFY(setPercent(gateway()));
    messages_ = &connected_->messages;
    messages_->messages.clear();
    // A new model and sheet for each test, so no rows or unread keys carry over.
    lalist_ = std::make_unique<ListGridModel>();
    sheet_ = std::make_unique<WageTypeSheet>(*lalist_);
}

LinesRewritten WageTypeSheetTest::failing(const QString &marker) {
    return LinesRewritten(gateway(), [marker](const QString &line) {
        return line.contains(marker) ? QStringLiteral("S P0=$$NONE^KWPNONE") : line;
    });
}

void WageTypeSheetTest::categoryNames_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    // The rows pin what categoryNameOf returns for empty, zero, negative, non-numeric, fractional,
    // out-of-range and very large text. Text with a number in front gives the name of that number:
    // 5abc gives Betrag 50%, as does the count 5 in loadAndSave.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("first") << "1"
                           << "Basisbezug";
    QTest::newRow("last") << "17"
                          << "Überst.Abf.Entsch.";
    QTest::newRow("blank row") << "18"
                               << "";
    QTest::newRow("outside") << "25"
                             << "";
    QTest::newRow("zero") << "0"
                          << "";
    QTest::newRow("not a number") << "x"
                                  << "";
    QTest::newRow("negative") << "-3"
                              << "";
    QTest::newRow("leading number") << "5abc"
                                    << "Betrag 50%";
    QTest::newRow("half to even, down") << "2.5"
                                        << "Weinachtsren.";
    QTest::newRow("half to even, up") << "4.5"
                                      << "Betrag 50%";
    QTest::newRow("half to even, zero") << "1.5"
                                        << "Basisbezug";
    QTest::newRow("huge") << "99999999999999999999999"
                          << "";
}

void WageTypeSheetTest::categoryNames() {
    QFETCH(QString, field);
    QFETCH(QString, name);
    QCOMPARE(categoryNameOf(field), name);
}

void WageTypeSheetTest::textsReachServerExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("quotes") << "a\"b\"\"";
    QTest::newRow("only a quote") << "\"";
    QTest::newRow("controls") << QStringLiteral("\tx\r\ny\x7f");
    QTest::newRow("many controls") << QString(150, QChar(u'\x01')) + QStringLiteral("z");
    // If its quotes were not doubled, this text would close the literal and run a kill of ^PERSP.
    QTest::newRow("line breaker") << "\") K ^PERSP S x=(\"";
    QTest::newRow("umlauts") << "Überstd. 50%;ä";
}

void WageTypeSheetTest::textsReachServerExactly() {
    QFETCH(QString, text);
    bool ok = false;
    // Builds the literal with mumpsString, lets the server evaluate it, and compares the bytes
    // assigned with the text in Latin-1, so umlauts and control characters must arrive unchanged.
    const QByteArray value = server().evaluate(("S P0=" + mumpsString(text)).toLatin1(), &ok);
    QVERIFY(ok);
    QCOMPARE(value, text.toLatin1());
}

void WageTypeSheetTest::backupLines_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error"); // empty: parsed, and written back the same
    // Every backup starts with this head line and ends with a line giving the entry count; the
    // rows check the head, the count and that the last line is whole.
    const QString head = QStringLiteral("KWP-Import Lohnarten-Zuordnung, Format 1\n");
    const auto last = [](int count) {
        return QStringLiteral("Ende der Sicherung, Einträge: %1\n").arg(count);
    };
    QTest::newRow("plain") << head + "100;5`12\n101;`3\n" + last(2) << "";
    // Backslash escapes cover the separator, the backslash and hex codes for control characters;
    // written back, they must come out the same.
    QTest::newRow("escapes") << head + "a\\;b\\\\;\\x09\"`\\x0d\n" + last(1) << "";
    QTest::newRow("deliberately empty") << head + last(0) << "";
    QTest::newRow("no separator") << head + "100\n" + last(1) << "Zeile 2";
    QTest::newRow("two separators") << head + "\n100;1;2\n" + last(1) << "Zeile 3";
    QTest::newRow("key twice") << head + "100;1`\n100;2`\n" + last(2) << "zweites Mal";
    QTest::newRow("bad escape") << head + "100;\\q\n" + last(1) << "Zeile 2";
    QTest::newRow("empty key") << head + ";1`\n" + last(1) << "leer";
    QTest::newRow("empty file") << ""
                                << "Die Sicherung ist leer";
    QTest::newRow("only a line end") << "\n"
                                     << "Die Sicherung ist leer";
    QTest::newRow("no head line") << "100;5`12\n" + last(1) << "keine Sicherung";
    QTest::newRow("cut") << head + "100;5`12\n101;`"
                         << "unvollständig";
    QTest::newRow("last line cut") << head + "100;5`12\n" + last(1).chopped(1) << "unvollständig";
    QTest::newRow("count differs") << head + "100;5`12\n" + last(2) << "nennt 2 Einträge";
}

void WageTypeSheetTest::backupLines() {
    QFETCH(QString, file);
    QFETCH(QString, error);
    const AssignmentFile::Parsed parsed = AssignmentFile::parse(file);
    // An empty error is contained in any text, so for rows meant to parse this check always passes
    // and the ok check below decides the case.
    QVERIFY2(parsed.failure.text.contains(error), qPrintable(parsed.failure.text));
    QCOMPARE(parsed.ok, error.isEmpty());
    // A file that parses must come back byte for byte from its entries; a file that does not parse
    // must yield no entries.
    if (parsed.ok)
        QCOMPARE(AssignmentFile::text(parsed.entries), file);
    else
        QVERIFY(parsed.entries.isEmpty());
}

void WageTypeSheetTest::loadAndSave_data() {
    QTest::addColumn<QByteArray>("stored"); // the node of wage type 100; empty: none
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("saved");
    // Each row seeds only wage type 100, so 101 never has a node, loads as ` and is never saved.
    // The value keeps at most two fields, so 1`2`3 loads as 1`2. A missing node or a bare
    // backquote is not written back.
    QTest::newRow("no node") << QByteArray() << ""
                             << ""
                             << "`" << QByteArray();
    QTest::newRow("count only") << QByteArray("5`") << "Betrag 50%"
                                << ""
                                << "5`" << QByteArray("^PERSP(1,20,100)=5`|");
    QTest::newRow("amount only") << QByteArray("`12") << ""
                                 << "Stunden 50%"
                                 << "`12" << QByteArray("^PERSP(1,20,100)=`12|");
    QTest::newRow("no categories") << QByteArray("x`0") << ""
                                   << ""
                                   << "x`0" << QByteArray("^PERSP(1,20,100)=x`0|");
    QTest::newRow("outside and half") << QByteArray("25`2.5") << ""
                                      << "Weinachtsren."
                                      << "25`2.5" << QByteArray("^PERSP(1,20,100)=25`2.5|");
    QTest::newRow("three fields") << QByteArray("1`2`3") << "Basisbezug"
                                  << "Urlaubszuschuss"
                                  << "1`2" << QByteArray("^PERSP(1,20,100)=1`2|");
    QTest::newRow("quote in a field") << QByteArray("7\"`\"") << "Betrag 100%"
                                      << ""
                                      << "7\"`\"" << QByteArray("^PERSP(1,20,100)=7\"`\"|");
    QTest::newRow("both empty") << QByteArray("`") << ""
                                << ""
                                << "`" << QByteArray();
}

void WageTypeSheetTest::loadAndSave() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, count);
    QFETCH(QString, amount);
    QFETCH(QString, value);
    QFETCH(QByteArray, saved);
    const LohnartFile file({{"100", "Gehalt"}, {"101", "Lohn"}});
    QVERIFY(seedAssignment(server(), stored.isEmpty() ? Nodes{} : Nodes{{"100", stored}}));

    QVERIFY(load(file));
    QCOMPARE(sheet_->rows(), 2);
    // The row text joins key, name, count name and amount name with semicolons.
    QCOMPARE(lalist_->rowText(0), "100;Gehalt;" + count + ";" + amount);
    QCOMPARE(sheet_->value(0), value);
    QCOMPARE(lalist_->rowText(1), QStringLiteral("101;Lohn;;"));
    QCOMPARE(sheet_->value(1), QStringLiteral("`"));
    QVERIFY(sheet_->save(gateway(), *messages_));
    // saved lists the nodes under ^PERSP(1,20) as node=value|.
    QCOMPARE(storedAssignment(server()), saved);
    // A load and save without faults leave no messages.
    QVERIFY(messages_->messages.isEmpty());
}

void WageTypeSheetTest::saveOwnsWholeSubtree() {
    const LohnartFile file({{"100", "Gehalt"}, {"101", "Lohn"}, {"102", "Prämie"}});
    // The seed puts a value under an empty key, a subnode under 100, a key with no wage type, and
    // a string key with a subnode. Only 100 and 102 remain after the save, so every other node of
    // the subtree is removed, subnodes included.
    QVERIFY(seedAssignment(server(), {{"", "top"},
                                      {"100", "1`2"},
                                      {"100,\"alt\"", "x"},
                                      {"101", "3`"},
                                      {"999", "4`4"},
                                      {"\"x\",1", "y"}}));
    QVERIFY(load(file));
    // 101 held only a count, so clearing it leaves nothing and 101 disappears.
    sheet_->drop(1, WageTypeSheet::CountColumn, QString(), QString()); // clears 101
    sheet_->drop(2, WageTypeSheet::AmountColumn, QStringLiteral("16"),
                 QStringLiteral("Provisionen"));
    QVERIFY(sheet_->save(gateway(), *messages_));
    QCOMPARE(storedAssignment(server()), QByteArray("^PERSP(1,20,100)=1`2|^PERSP(1,20,102)=`16|"));
}

void WageTypeSheetTest::emptyTable() {
    const LohnartFile file({});
    // With no Lohnart rows, the sheet is empty and the save leaves nothing under ^PERSP(1,20),
    // string keys included.
    QVERIFY(seedAssignment(server(), {{"100", "1`2"}, {"\"x\"", "y"}}));
    QVERIFY(load(file));
    QCOMPARE(sheet_->rows(), 0);
    QCOMPARE(lalist_->rows(), 0);
    QVERIFY(sheet_->save(gateway(), *messages_));
    QCOMPARE(storedAssignment(server()), QByteArray());
}

void WageTypeSheetTest::keysThatNeedQuoting() {
    // Written unquoted, this key would close the subscript literal and kill ^KWPGUARD, which must
    // still hold da afterwards.
    const QString breaker = QStringLiteral("1\") K ^KWPGUARD S x=(\"");
    const LohnartFile file({{breaker, "Brecher"}, {"A\"B", "Quote"}, {"T\tab", "Tab;Name"}}, true);
    QVERIFY(server().setGlobal("^KWPGUARD", "da"));
    // The keys are seeded quoted by the fixture, so only the sheet's own quoting is under test.
    QVERIFY(seedAssignment(server(), {{ErpServerFixture::mLiteral(breaker.toLatin1()), "1`\""},
                                      {"\"A\"\"B\"", "\"`2"}}));
    QVERIFY(load(file));
    QCOMPARE(sheet_->rows(), 3);
    QCOMPARE(sheet_->key(0), breaker);
    QCOMPARE(sheet_->value(0), QStringLiteral("1`\""));
    QCOMPARE(sheet_->key(1), QStringLiteral("A\"B"));
    QCOMPARE(sheet_->value(1), QStringLiteral("\"`2"));
    // The name's semicolon shows as a comma in the semicolon-separated row text.
    QCOMPARE(lalist_->rowText(2), QStringLiteral("T\tab;Tab,Name;;"));
    sheet_->drop(2, WageTypeSheet::AmountColumn, QStringLiteral("3"),
                 QStringLiteral("Weinachtsren."));
    QVERIFY(sheet_->save(gateway(), *messages_));
    // The tab in a key goes to the server as $C(9) joined to the quoted parts, and quotes inside
    // keys are doubled.
    QCOMPARE(storedAssignment(server()),
             QByteArray("^PERSP(1,20,\"1\"\") K ^KWPGUARD S x=(\"\"\")=1`\"|"
                        "^PERSP(1,20,\"A\"\"B\")=\"`2|^PERSP(1,20,\"T\"_$C(9)_\"ab\")=`3|"));
    QCOMPARE(server().global("^KWPGUARD"), QByteArray("da"));
    QVERIFY(messages_->messages.isEmpty());
}

void WageTypeSheetTest::percentNotBackQuote_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("not set") << QByteArray("K %");
    QTest::newRow("another delimiter") << QByteArray("S %=\"^\"");
}

void WageTypeSheetTest::percentNotBackQuote() {
    QFETCH(QByteArray, line);
    // Removes % or sets it to another delimiter; init restores it for the next test.
    QVERIFY(gateway().ServerExecute(QString::fromLatin1(line)).ok());
    const LohnartFile file(LohnartFile::Rows{{"100", "Gehalt"}});
    QVERIFY(seedAssignment(server(), {{"100", "1`2"}}));
    // The load stops with one message, fills no rows and leaves the stored node as seeded.
    QVERIFY(!load(file));
    QCOMPARE(messages_->messages.size(), 1);
    QCOMPARE(messages_->messages[0].text, WageTypeTexts::percentNotSet());
    QCOMPARE(lalist_->rows(), 0);
    QCOMPARE(storedAssignment(server()), QByteArray("^PERSP(1,20,100)=1`2|"));
}

void WageTypeSheetTest::lohnartQueryFails() {
    const LohnartFile file(LohnartFile::Rows{{"100", "Gehalt"}});
    // An empty in-memory database has no tables, so the sheet's query fails and its details name
    // Lohnart.
    QSqlDatabase elsewhere =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("empty"));
    elsewhere.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(elsewhere.open());
    QVERIFY(!sheet_->load(elsewhere, gateway(), *messages_));
    elsewhere.close();
    // The handle is dropped before removeDatabase, because Qt expects no QSqlDatabase to still
    // refer to the connection when it is removed.
    elsewhere = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("empty"));
    QCOMPARE(messages_->messages.size(), 1);
    QCOMPARE(messages_->messages[0].text, WageTypeTexts::queryFailed());
    QVERIFY(messages_->messages[0].details.contains(QStringLiteral("Lohnart")));
}

void WageTypeSheetTest::unreadRowsKeepServerValue() {
    const LohnartFile file({{"100", "Gehalt"}, {"101", "Lohn"}, {"102", "Prämie"}});
    QVERIFY(seedAssignment(server(), {{"100", "1`2"}, {"101", "3`4"}, {"102", "5`6"}}));
    // Only the count of 101 fails; its amount is read.
    {
        // Rewrites only the line that reads field 1 of 101; the block ends the rewriting before
        // the save.
        const LinesRewritten countOf101Fails = failing(QStringLiteral("\"101\")),%,1)"));
        QVERIFY(load(file));
    }
    QCOMPARE(sheet_->unreadKeys(), QStringList{QStringLiteral("101")});
    QCOMPARE(lalist_->rowText(1), QStringLiteral("101;Lohn;(nicht gelesen);Betrag 0%"));
    QCOMPARE(messages_->messages.size(), 2); // the channel's, then which wage types
    QCOMPARE(messages_->messages[1].text, WageTypeTexts::unread({QStringLiteral("101")}));

    // Setting only the other field leaves the row unread: the server keeps 3`4.
    sheet_->drop(1, WageTypeSheet::AmountColumn, QStringLiteral("9"), QStringLiteral("Km-Geld"));
    // Row 0 was read whole, so its new count is written with its old amount: 7`2.
    sheet_->drop(0, WageTypeSheet::CountColumn, QStringLiteral("7"), QStringLiteral("Betrag 100%"));
    QVERIFY(sheet_->save(gateway(), *messages_));
    QCOMPARE(storedAssignment(server()),
             QByteArray("^PERSP(1,20,100)=7`2|^PERSP(1,20,101)=3`4|^PERSP(1,20,102)=5`6|"));

    // Both fields set anew: the row is written.
    sheet_->drop(1, WageTypeSheet::CountColumn, QString(), QString());
    QVERIFY(sheet_->save(gateway(), *messages_));
    // 101 becomes `9: the count cleared just now and the amount set earlier.
    QCOMPARE(storedAssignment(server()),
             QByteArray("^PERSP(1,20,100)=7`2|^PERSP(1,20,101)=`9|^PERSP(1,20,102)=5`6|"));
}

void WageTypeSheetTest::unassignedOfPeriod() {
    QTemporaryDir dir;
    PayrollFile payroll(dir.filePath(QStringLiteral("payroll.db")));
    int employee = 0;
    // Four lines under 3 for employees 1 to 4, with wage type 101 twice, plus one line under 42.
    for (const char *wageType : {"100", "101", "110", "101"})
        payroll.addLine(3, ++employee, {{QStringLiteral("LA_ID"), QString::fromLatin1(wageType)}});
    payroll.addLine(42, 1, {{QStringLiteral("LA_ID"), QStringLiteral("102")}});
    QVERIFY2(payroll.error().isEmpty(), qPrintable(payroll.error()));
    QSqlDatabase lines =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fix"));
    lines.setDatabaseName(payroll.path());
    QVERIFY(lines.open());
    const QueryFileText query =
        readQueryFile(ErpServerFixture::sourceDir() + QStringLiteral("/demo/kwp1.sql"));
    QVERIFY(query.ok);
    const PeriodWageTypes occurring = readPeriodWageTypes(
        lines, query.text, QStringLiteral("202403"), QStringLiteral("3, 999, 1000"));
    lines.close();
    lines = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fix"));
    QVERIFY2(occurring.ok, qPrintable(occurring.message + occurring.details));
    // The keys come back without repeats and without 102, whose line sits under 42, a value the
    // list 3, 999, 1000 does not name.
    QCOMPARE(occurring.keys, QStringList({"100", "101", "110"}));

    const LohnartFile file({{"100", "Gehalt"}, {"101", "Lohn"}, {"102", "Prämie"}});
    QVERIFY(seedAssignment(server(), {{"100", "`3"}, {"101", "x`0"}}));
    QVERIFY(load(file));
    // 100 has an amount category; 101's x`0 names no category, as the no categories row of
    // loadAndSave shows; 110 has no row in the sheet at all; 102 does not occur in the period.
    QCOMPARE(unassignedKeys(*sheet_, occurring.keys), QStringList({"101", "110"}));
}

void WageTypeSheetTest::serverKilledWhileLoading() {
    // A server of its own: this one is killed.
    ConnectedServer own;
    QVERIFY2(own.ok(), qPrintable(own.error()));
    ErpServer &gateway = own.session.server();
    QVERIFY(setPercent(gateway));
    const LohnartFile file({{"100", "Gehalt"}, {"101", "Lohn"}, {"102", "Prämie"}});
    int lines = 0;
    // Passes every line on unchanged, but kills the server as the fourth line goes out.
    const LinesRewritten killedAtTheFourth(gateway, [&](const QString &line) {
        if (++lines == 4)
            own.fixture().kill();
        return line;
    });
    // The load stops at the lost connection: exactly four lines were sent, the second message
    // reports the loss, and no rows are filled.
    QVERIFY(!sheet_->load(file.database(), gateway, own.messages));
    QCOMPARE(lines, 4);
    QCOMPARE(own.messages.messages.size(), 2);
    QCOMPARE(own.messages.messages[1].text, WageTypeTexts::connectionLost());
    QCOMPARE(sheet_->rows(), 0);
    QCOMPARE(lalist_->rows(), 0);
}

QTEST_GUILESS_MAIN(WageTypeSheetTest)
#include "tst_wagetypesheet.moc"
