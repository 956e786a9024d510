/*
 * Tests the main window's start-up, preview refresh, failures and endings against a demo SQLite
 * payroll database. Each test builds a Started: a session with recorded messages and an FMStart
 * whose log-on, log-off and program end only count or record. Form_Load then logs on and fills the
 * period list, the client list and the preview grid. The tests read the controls by object name
 * and check the messages, log-off counts and end codes the window produced.
 */
#include "tests/support/DemoFixture.h"

#include "app/FMStart.h"
#include "core/ClientKeys.h"
#include "core/PayrollDatabase.h"
#include "core/Session.h"
#include "tests/support/RecordedMessages.h"
#include "widgets/FittedLayout.h"
#include "widgets/ListGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QTest>

namespace {
// The main window of a session of its own, with recorded messages, log-on, log-off and
// program end; today is 15 March 2024 unless given.
struct Started {
    // Members are built in declaration order: messages before session, and session before window.
    // Each constructor therefore receives an already built member; reordering the fields would
    // pass unbuilt ones.
    explicit Started(const PayrollSource &source, const QDate &today = QDate(2024, 3, 15))
        : session(messages)
        , window(session, source) {
        // A fixed today makes the default period predictable: 15 March 2024 gives the previous
        // month "202402", and 5 January 2024 gives "202312".
        session.setToday([today] { return today; });
        // loginSucceeds is read when the hook runs, so a test may change it after construction.
        window.setServerHooks({[this] {
                                   ++logins;
                                   return loginSucceeds;
                               },
                               [this] { ++logouts; }});
        // End codes are recorded instead of ending the test program.
        window.setEndProgram([this](int code) { endCodes.append(code); });
    }
    // The window's controls, by their names.
    ListGrid *mandant() { return window.findChild<ListGrid *>(QStringLiteral("mandant")); }
    QComboBox *periode() { return window.findChild<QComboBox *>(QStringLiteral("periode")); }
    ListGrid *list1() { return window.findChild<ListGrid *>(QStringLiteral("list1")); }
    QPushButton *button(const QString &name) { return window.findChild<QPushButton *>(name); }

    RecordedMessages messages;
    Session session;
    FMStart window;
    bool loginSucceeds = true;
    int logins = 0;
    int logouts = 0;
    QList<int> endCodes;
};

PayrollSource sqlite(const QString &path) {
    return {PayrollSource::Kind::Sqlite, path};
}

// Distinct cell texts of one column over all rows. Columns count from 1: column 1 holds the client
// and column 4 the period.
QSet<QString> column(const ListGridModel &grid, int column) {
    QSet<QString> values;
    for (int row = 0; row < grid.rows(); ++row)
        values.insert(grid.cellText(row, column));
    return values;
}
} // namespace

class TestFMStart : public QObject {
    Q_OBJECT
private slots:
    void startupSequence();
    void januaryStartShowsDecember();
    void refreshTriggers();
    void refusedPeriodKeepsPreview();
    void sqlErrorKeepsPreview();
    void startupFailures_data();
    void startupFailures();
    void failedLogin();
    void noListedClientsAndNoPeriods();
    void endings_data();
    void endings();
    void menuAndCommands();
    void previewValuesFit_data();
    void previewValuesFit();
};

void TestFMStart::startupSequence() {
    DemoFolder demo;
    Started s(sqlite(demo.databasePath()));
    RecordedMessages &messages = s.messages;
    LogonRecord logon;
    logon.CompanyNo = "12";
    logon.BranchNo = "3";
    logon.UserName = "Anna Müller";
    // The adopted log-on supplies company, branch and user to the window title.
    s.session.server().adopt(std::move(logon));
    QVERIFY(s.window.Form_Load());
    QCOMPARE(messages.messages.size(), 0);
    QCOMPARE(s.logins, 1);
    QCOMPARE(s.window.windowTitle(),
             QStringLiteral("KORVEX KWP-Import              Firma: 12     Filiale: 3     "
                            "Benutzer: Anna Müller"));

    // Periods are listed newest first, so item 0 is 202402 and item 2 is 202312.
    QCOMPARE(s.periode()->count(), 3);
    QCOMPARE(s.periode()->itemText(0), QStringLiteral("202402"));
    QCOMPARE(s.periode()->itemText(2), QStringLiteral("202312"));
    QCOMPARE(s.periode()->currentText(), QStringLiteral("202402"));

    const ListGridModel &mandant = s.mandant()->grid();
    QCOMPARE(mandant.rows(), 2);
    QCOMPARE(mandant.rowText(0), QStringLiteral("3;Alpenland Handels GmbH"));
    QCOMPARE(mandant.rowText(1), QStringLiteral("999;Lohnverrechnung Übungsmandant"));
    QVERIFY(mandant.isChecked(0, 3) && mandant.isChecked(1, 3));
    // The key list holds the checked clients and always ends with "1000".
    QCOMPARE(clientKeyList(mandant), QStringLiteral("3, 999, 1000"));

    const ListGridModel &list1 = s.list1()->grid();
    QCOMPARE(list1.columnCountOfGrid(), 19);
    QCOMPARE(list1.columnHeading(19), QStringLiteral("Svnr"));
    QCOMPARE(list1.columnWidth(19), 120);
    QCOMPARE(list1.columnHeading(8), QStringLiteral("St.Bürg."));
    // Alignment per column 1 to 19, as the values 0, 1 or 2 that columnAlignment reports.
    const QList<int> expectedAlignment = {0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 2, 2, 1, 1, 1, 1, 1, 1, 0};
    for (int c = 1; c <= 19; ++c)
        QCOMPARE(list1.columnAlignment(c), expectedAlignment.at(c - 1));

    QVERIFY(list1.rows() > 0);
    // The record count matches the preview's row count.
    QCOMPARE(s.window.previewRecords(), qint64(list1.rows()));
    QCOMPARE(column(list1, 1), (QSet<QString>{"3", "999"}));
    QCOMPARE(column(list1, 4), QSet<QString>{"202402"});
    QVERIFY(!s.session.sqltext().isEmpty());
    QVERIFY(s.session.sqltext().endsWith("\r\n"));
    const QRegularExpression date("^\\d\\d\\.\\d\\d\\.\\d{4}$");
    // Column 7 holds dates as dd.mm.yyyy, and column 18 holds numbers with a decimal comma.
    QVERIFY(date.match(list1.cellText(0, 7)).hasMatch());
    QVERIFY(list1.cellText(0, 18).contains(','));
}

void TestFMStart::januaryStartShowsDecember() {
    DemoFolder demo;
    Started s(sqlite(demo.databasePath()), QDate(2024, 1, 5));
    QVERIFY(s.window.Form_Load());
    QCOMPARE(s.periode()->currentText(), QStringLiteral("202312"));
    QCOMPARE(column(s.list1()->grid(), 4), QSet<QString>{"202312"});
}

void TestFMStart::refreshTriggers() {
    DemoFolder demo;
    Started s(sqlite(demo.databasePath()));
    RecordedMessages &messages = s.messages;
    QVERIFY(s.window.Form_Load());
    ListGridModel &mandant = s.mandant()->grid();
    const ListGridModel &list1 = s.list1()->grid();
    // The row count with both clients checked, to compare against after unchecking and rechecking.
    const int both = list1.rows();

    // Changing a check refreshes the preview at once.
    mandant.setChecked(1, 3, false);
    QCOMPARE(column(list1, 1), QSet<QString>{"3"});
    QVERIFY(list1.rows() < both);
    QCOMPARE(s.window.previewRecords(), qint64(list1.rows()));

    mandant.setChecked(0, 3, false); // nothing marked: only "1000", which has no data
    QCOMPARE(list1.rows(), 0);
    QCOMPARE(s.window.previewRecords(), 0);
    mandant.setChecked(0, 3, true);
    mandant.setChecked(1, 3, true);
    QCOMPARE(list1.rows(), both);

    // Typing a period does not refresh; choosing one from the list does.
    s.periode()->setEditText("202401");
    QCOMPARE(column(list1, 4), QSet<QString>{"202402"});
    s.periode()->setCurrentIndex(0);
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    // Items are newest first, so Down from 202402 selects 202401, and the preview is refreshed for
    // it.
    QTest::keyClick(s.periode(), Qt::Key_Down);
    QCOMPARE(s.periode()->currentText(), QStringLiteral("202401"));
    QCOMPARE(column(list1, 4), QSet<QString>{"202401"}); // replaced, not added to

    // Typed text is neither completed from the list nor taken as a choice by Return.
    QLineEdit *typed = s.periode()->lineEdit();
    typed->clear();
    QTest::keyClicks(typed, "2023");
    // Typed text is not completed to a list item: "2023" stays "2023".
    QCOMPARE(s.periode()->currentText(), QStringLiteral("2023"));
    QTest::keyClicks(typed, "12");
    QTest::keyClick(typed, Qt::Key_Return);
    QTest::keyClick(typed, Qt::Key_Enter);
    QCOMPARE(s.periode()->currentText(), QStringLiteral("202312"));
    QCOMPARE(column(list1, 4), QSet<QString>{"202401"});
    // Down selects a list item again, and the preview follows whichever item it is.
    QTest::keyClick(s.periode(), Qt::Key_Down);
    QCOMPARE(column(list1, 4), QSet<QString>{s.periode()->currentText()});
    QCOMPARE(messages.messages.size(), 0);
}

void TestFMStart::refusedPeriodKeepsPreview() {
    DemoFolder demo;
    Started s(sqlite(demo.databasePath()));
    RecordedMessages &messages = s.messages;
    QVERIFY(s.window.Form_Load());
    const ListGridModel &list1 = s.list1()->grid();
    const QString firstRow = list1.rowText(0);
    const int rows = list1.rows();
    // The period text is not of the form JJJJMM that the message names. The refresh triggered by
    // unchecking is refused with one message, and the preview keeps its rows, first row and record
    // count.
    s.periode()->setEditText("202402 or 1=1");
    s.mandant()->grid().setChecked(1, 3, false);
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.first().text.contains("JJJJMM"));
    QCOMPARE(list1.rows(), rows);
    QCOMPARE(list1.rowText(0), firstRow);
    QCOMPARE(s.window.previewRecords(), qint64(rows));
}

void TestFMStart::sqlErrorKeepsPreview() {
    DemoFolder demo;
    Started s(sqlite(demo.databasePath()));
    RecordedMessages &messages = s.messages;
    QVERIFY(s.window.Form_Load());
    const int rows = s.list1()->grid().rows();
    // Both placeholders are present, so the query passes that check and fails only in the
    // database. The failure names the table in the details, keeps the rows and does not end the
    // program.
    s.session.setSqltext("select * from NoSuchTable where $$PERIODE$$ in ($$MANDANT$$)\r\n");
    QVERIFY(!s.window.refresh1());
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.first().text.contains("Vorschau"));
    QVERIFY(messages.messages.first().details.contains("NoSuchTable"));
    QCOMPARE(s.list1()->grid().rows(), rows);
    QCOMPARE(s.endCodes.size(), 0);
}

void TestFMStart::startupFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("says");
    // Each fault is paired with a part of the message it must produce.
    QTest::newRow("no database") << "database"
                                 << "Lohndatenbank konnte nicht geöffnet";
    QTest::newRow("no query file") << "nofile"
                                   << "Abfragedatei";
    QTest::newRow("placeholder missing") << "placeholder"
                                         << "$$MANDANT$$";
    QTest::newRow("SQL error") << "sql"
                               << "Vorschau konnte nicht";
    QTest::newRow("no FixLA table") << "tables"
                                    << "Perioden";
}

void TestFMStart::startupFailures() {
    QFETCH(QString, fault);
    QFETCH(QString, says);
    DemoFolder demo;
    QString database = demo.databasePath();
    if (fault == "database")
        database = demo.path("missing.sqlite");
    // kwp1.sql is removed by a relative path.
    if (fault == "nofile")
        QFile::remove("kwp1.sql");
    // A query without $$MANDANT$$ is reported by naming the placeholder, with no details (see the
    // check below).
    if (fault == "placeholder")
        demo.writeQuery("select * from FixLA where Periode = $$PERIODE$$\n");
    // The unclosed parenthesis makes the query fail in the database.
    if (fault == "sql")
        demo.writeQuery("select * from FixLA where Periode = $$PERIODE$$ and ($$MANDANT$$\n");
    // A zero-byte file opens as an empty SQLite database, which has no FixLA table to read periods
    // from.
    if (fault == "tables") {
        database = demo.path("empty.sqlite");
        QFile empty(database);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    Started s(sqlite(database));
    RecordedMessages &messages = s.messages;
    QVERIFY(!s.window.Form_Load());
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY2(messages.messages.first().text.contains(says),
             qPrintable(messages.messages.first().text));
    QVERIFY(messages.messages.first().text.contains("Das Programm wird beendet"));
    if (fault != "placeholder")
        QVERIFY(!messages.messages.first().details.isEmpty());
    // Every start-up failure logs off once and leaves the database closed.
    QCOMPARE(s.logouts, 1);
    QVERIFY(!s.session.adocon().isOpen());
}

void TestFMStart::failedLogin() {
    DemoFolder demo;
    Started s(sqlite(demo.databasePath()));
    RecordedMessages &messages = s.messages;
    s.loginSucceeds = false;
    // A refused log-on logs off and ends the program once without a message of the window's own.
    // The title keeps no company, branch or user.
    QVERIFY(!s.window.Form_Load());
    QCOMPARE(s.logouts, 1);
    QCOMPARE(s.endCodes.size(), 1);
    QCOMPARE(messages.messages.size(), 0);
    QVERIFY(!s.session.adocon().isOpen());
    QCOMPARE(s.window.windowTitle(), QStringLiteral("KORVEX KWP-Import"));
}

void TestFMStart::noListedClientsAndNoPeriods() {
    DemoFolder demo;
    {
        // A separate connection named "writer" deletes the two clients and all FixLA rows. It is
        // closed and removed before the window opens the same file.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "writer");
        db.setDatabaseName(demo.databasePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("delete from DG_Data where DG_ID in (3, 999)"));
        QVERIFY(q.exec("delete from FixLA"));
        db.close();
    }
    QSqlDatabase::removeDatabase("writer");
    Started s(sqlite(demo.databasePath()));
    RecordedMessages &messages = s.messages;
    QVERIFY(s.window.Form_Load());
    QCOMPARE(s.mandant()->grid().rows(), 0);
    QCOMPARE(s.periode()->count(), 0);
    // With no periods listed, the edit text still holds the default month.
    QCOMPARE(s.periode()->currentText(), QStringLiteral("202402"));
    QCOMPARE(s.list1()->grid().rows(), 0);
    QCOMPARE(s.window.previewRecords(), 0);
    QCOMPARE(messages.messages.size(), 0);
}

void TestFMStart::endings_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("logouts");
    QTest::newRow("close box") << "close" << 1;
    QTest::newRow("menu Beenden") << "menu" << 1;
    // The button ends with code 0 without logging off; the close box and the menu item log off
    // once.
    QTest::newRow("button Beenden") << "button" << 0;
}

void TestFMStart::endings() {
    QFETCH(QString, how);
    QFETCH(int, logouts);
    DemoFolder demo;
    Started s(sqlite(demo.databasePath()));
    QVERIFY(s.window.Form_Load());
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    if (how == "close")
        s.window.close();
    else if (how == "menu")
        s.window.findChild<QAction *>("Beenden")->trigger();
    else
        QTest::mouseClick(s.button(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(s.endCodes, QList<int>{0});
    QCOMPARE(s.logouts, logouts);
    // The button leaves at once: the database is not closed by the window.
    QCOMPARE(s.session.adocon().isOpen(), how == "button");
}

void TestFMStart::menuAndCommands() {
    DemoFolder demo;
    Started s(sqlite(demo.databasePath()));
    QVERIFY(s.window.Form_Load());
    QStringList captions;
    // Each menu's caption is followed by its items, with "-" for a separator.
    for (QAction *menu : s.window.menuBar()->actions()) {
        captions << menu->text();
        for (QAction *item : menu->menu()->actions())
            captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    QCOMPARE(captions, (QStringList{"&Datei", "&Login", "&Exportprotokolle ...", "-", "&Beenden",
                                    "&Parameter", "&Lohnarten", "&Hilfe", "Hilfe &über ..."}));
    // These commands only emit signals; the window does not open the other windows itself.
    QSignalSpy exportSpy(&s.window, &FMStart::exportRequested);
    QSignalSpy loginSpy(&s.window, &FMStart::loginRequested);
    QSignalSpy wageSpy(&s.window, &FMStart::wageTypesRequested);
    QSignalSpy aboutSpy(&s.window, &FMStart::aboutRequested);
    QSignalSpy protocolsSpy(&s.window, &FMStart::protocolsRequested);
    QSignalSpy totalsSpy(&s.window, &FMStart::totalsRequested);
    QTest::mouseClick(s.button(QStringLiteral("export")), Qt::LeftButton);
    s.window.findChild<QAction *>("mLogin")->trigger();
    s.window.findChild<QAction *>("mlart")->trigger();
    s.window.findChild<QAction *>("HilfeUeber")->trigger();
    s.window.findChild<QAction *>("mProtokolle")->trigger();
    QTest::mouseClick(s.button(QStringLiteral("totals")), Qt::LeftButton);
    QCOMPARE(exportSpy.size(), 1);
    QVERIFY(s.window.previewRecords() > 0);
    // The export signal carries the preview's record count.
    QCOMPARE(exportSpy.first().first().toLongLong(), s.window.previewRecords()); // for the meter
    QCOMPARE(loginSpy.size(), 1);
    QCOMPARE(wageSpy.size(), 1);
    QCOMPARE(aboutSpy.size(), 1);
    QCOMPARE(protocolsSpy.size(), 1);
    QCOMPARE(totalsSpy.size(), 1);
    QCOMPARE(s.button(QStringLiteral("export"))->text(), QStringLiteral("Export"));
    QCOMPARE(s.button(QStringLiteral("Command1"))->text(), QStringLiteral("Beenden"));
}

void TestFMStart::previewValuesFit_data() {
    QTest::addColumn<int>("pointSize");
    QTest::newRow("8 points, as the program") << 8;
    // 0 keeps the application's default font.
    QTest::newRow("default font") << 0;
    QTest::newRow("14 points") << 14;
}

void TestFMStart::previewValuesFit() {
    QFETCH(int, pointSize);
    // Sets the application font for this test and restores the previous font when the scope ends,
    // even when a check returns early.
    struct ProgramFont {
        explicit ProgramFont(int pointSize) {
            QFont font = before;
            if (pointSize > 0)
                font.setPointSize(pointSize);
            QApplication::setFont(font);
        }
        ~ProgramFont() { QApplication::setFont(before); }
        const QFont before = QApplication::font();
    } programFont(pointSize);
    DemoFolder demo;
    Started s(sqlite(demo.databasePath()));
    QVERIFY(s.window.Form_Load());
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));

    // Every value of the preview, as the grid paints it: text between the cell's margins.
    ListGrid *grid = s.list1();
    const ListGridModel &list1 = grid->grid();
    QVERIFY(list1.rows() > 0);
    // Twice the focus frame margin plus one, plus one pixel for the grid line. For example, a
    // margin of 2 gives 2 * 3 + 1 = 7 px.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                        grid) +
                             1) +
                        1; // and the grid line
    const QFontMetrics metrics(grid->font());
    for (int column = 1; column <= list1.columnCountOfGrid(); ++column) {
        // The view counts columns from 0 and the model from 1, hence column - 1.
        const int width = grid->columnWidth(column - 1);
        for (int row = 0; row < list1.rows(); ++row) {
            const QString text = list1.cellText(row, column);
            QVERIFY2(metrics.horizontalAdvance(text) + margins <= width,
                     qPrintable(QStringLiteral("\"%1\" in column %2 (%3 px)")
                                    .arg(text, list1.columnHeading(column))
                                    .arg(width)));
        }
    }
    // The layout keeps its proportions: the grid's columns and the window grow alike (a
    // screen too low for the window takes height off the preview).
    const FittedLayout layout(s.window.centralWidget());
    // The central widget is 10515 twips wide, and the preview is designed at 240, 1320 with a size
    // of 9855 by 5895 twips.
    QCOMPARE(s.window.centralWidget()->width(), layout.twips(10515));
    const QRect designed = layout.twipsRect(240, 1320, 9855, 5895);
    QCOMPARE(s.list1()->geometry().topLeft(), designed.topLeft());
    QCOMPARE(s.list1()->width(), designed.width());
    QVERIFY(s.list1()->height() <= designed.height());
    // The view's column 0 comes before the data columns and is 40 design pixels wide.
    QCOMPARE(grid->columnWidth(0), layout.designPixels(40));
}

QTEST_MAIN(TestFMStart)
#include "tst_fmstart.moc"
