/*
 * Drives each window of the program from the keyboard and through Qt's accessibility layer. Every
 * window is built by buildWindow on one Session and one message recorder, both shared by all test
 * functions. Table rows give a window with its expected tab order, or its expected role and name.
 * The tab-order rows also feed the F1 test, which presses the key from the last control of each
 * row. Accessible roles are installed once before any test runs, and the recorder keeps its
 * messages from one test to the next until a test clears them.
 */
#include "common/ProgramDocuments.h"
#include "core/Session.h"
#include "export/ProgressMeter.h"
#include "tests/app/EachWindow.h"
#include "tests/support/RecordedMessages.h"
#include "widgets/Accessibility.h"
#include "widgets/HelpKey.h"
#include "widgets/ListGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Every window is worked with the keyboard alone: Tab goes from control to control and
// round to the first again, the arrows move within a grid, Space ticks a client. A screen
// reader, through Qt's accessibility interfaces, finds a German name for every control it can
// go to, windows as windows or dialogs, links as links and ticks as checked or not.
class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test function, so every accessibility query below goes through
    // the roles it installs.
    void initTestCase() { installAccessibleRoles(); }
    void tabMovesBetweenControls_data();
    void tabMovesBetweenControls();
    void arrowsAndSpaceInClientList();
    void everyControlNamed_data();
    void everyControlNamed();
    void roles_data();
    void roles();
    void ticksAnnouncedAsChecked();
    // Reuses the tab-order rows: each window serves again, and the help key is pressed from the
    // last control listed for it.
    void helpKeyOpensGuide_data() { tabMovesBetweenControls_data(); }
    void helpKeyOpensGuide();

private:
    // Builds the named window on the shared session and recorder; the returned widget is owned by
    // the caller and destroyed when each test returns.
    std::unique_ptr<QWidget> build(const QString &window);
    // Declared before session_, so it already exists when session_ is constructed with it;
    // swapping the two declarations would hand the session an unconstructed recorder.
    RecordedMessages messages_;
    Session session_{messages_};
};

std::unique_ptr<QWidget> KeyboardTest::build(const QString &window) {
    return buildWindow(window, session_, messages_);
}

void KeyboardTest::tabMovesBetweenControls_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order"); // from the first control on
    QTest::newRow("main window") << "FMStart" << QStringList{"mandant", "periode",  "export",
                                                             "totals",  "Command1", "list1"};
    QTest::newRow("login dialog") << "FMPass" << QStringList{"BSERVER", "BFIRMA",   "BFIL",
                                                             "PASSW",   "BUSpeich", "BUAusst"};
    QTest::newRow("wage-type window") << "FMLart" << QStringList{"lalist", "list1", "OK", "AUSST"};
    // A single-entry order checks that Tab from the only control comes back to it: the loop reads
    // focus twice and expects OK both times.
    QTest::newRow("progress window") << "kwpexport" << QStringList{"OK"};
    QTest::newRow("About") << "frmAbout"
                           << QStringList{"cmdOK", "cmdSysInfo", "ctHyperLink1", "ctHyperLink2"};
    QTest::newRow("protocols") << "Exportprotokolle" << QStringList{"runs", "protocol", "print",
                                                                    "pdf",  "reload",   "close"};
    QTest::newRow("totals") << "Summen" << QStringList{"totals", "reload", "close"};
}

void KeyboardTest::tabMovesBetweenControls() {
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    const std::unique_ptr<QWidget> shown = build(window);
    shown->show();
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown.get()));
    // The first listed control must exist; focusing it with TabFocusReason starts the walk as a
    // Tab arriving from outside would.
    auto *first = shown->findChild<QWidget *>(order.first());
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    QStringList visited;
    // Runs order.size() + 1 times, so after the last control one more Tab must wrap round to the
    // first; for the main window that is seven reads, ending on mandant again.
    for (int i = 0; i <= order.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        // Focus may rest on a child of a listed control, such as the line edit inside the editable
        // period box, so the walk climbs to the nearest listed ancestor, or records (none) if
        // there is none.
        while (focus && !order.contains(focus->objectName()))
            focus = focus->parentWidget();
        visited.append(focus ? focus->objectName() : QStringLiteral("(none)"));
        // The key goes to whatever widget holds focus now, not to the listed ancestor, as a real
        // key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, order + QStringList{order.first()});
}

void KeyboardTest::arrowsAndSpaceInClientList() {
    const std::unique_ptr<QWidget> shown = build(QStringLiteral("FMStart"));
    auto *mandant = shown->findChild<ListGrid *>(QStringLiteral("mandant"));
    shown->show();
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown.get()));
    // Arrow keys only mean something once the grid has focus and a known current row, so row 0 is
    // set explicitly.
    mandant->setFocus(Qt::TabFocusReason);
    mandant->setSelectedRow(0);
    QTest::keyClick(mandant, Qt::Key_Down);
    QCOMPARE(mandant->selectedRow(), 1);
    // Space on row 1 must leave its tick in column 3 cleared and Space on row 0 must set it;
    // ticksAnnouncedAsChecked shows row 1 starting ticked and row 0 not, so each press flips the
    // tick.
    QTest::keyClick(mandant, Qt::Key_Space);
    QVERIFY(!mandant->grid().isChecked(1, 3));
    QTest::keyClick(mandant, Qt::Key_Up);
    QTest::keyClick(mandant, Qt::Key_Space);
    QVERIFY(mandant->grid().isChecked(0, 3));
}

void KeyboardTest::everyControlNamed_data() {
    QTest::addColumn<QString>("window");
    // One row per window that eachWindow lists, named after the window.
    for (const QString &window : eachWindow())
        QTest::newRow(qPrintable(window)) << window;
}

void KeyboardTest::everyControlNamed() {
    QFETCH(QString, window);
    const std::unique_ptr<QWidget> shown = build(window);
    shown->show();
    QStringList unnamed;
    int controls = 0;
    for (QWidget *control : shown->findChildren<QWidget *>()) {
        // Only controls that Tab can reach and that show inside the window count; hidden or
        // mouse-only widgets need no name.
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(shown.get()))
            continue;
        ++controls;
        const QString name =
            QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
        // A name of only spaces counts as missing; each failure is listed by object name and class
        // so the control can be found.
        if (name.trimmed().isEmpty())
            unnamed << control->objectName() + QLatin1Char(' ') +
                           control->metaObject()->className();
    }
    // Keeps a window with no reachable controls from passing the check with nothing tested.
    QVERIFY(controls > 0);
    QCOMPARE(unnamed, QStringList());
}

void KeyboardTest::roles_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control"); // empty: the window itself
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("main window") << "FMStart"
                                 << "" << QAccessible::Window << "KORVEX KWP-Import";
    QTest::newRow("login dialog") << "FMPass"
                                  << "" << QAccessible::Dialog << "KORVEX Benutzeranmeldung";
    QTest::newRow("wage-type window") << "FMLart"
                                      << "" << QAccessible::Window << "Lohnarten Zuordnung";
    QTest::newRow("progress window") << "kwpexport"
                                     << "" << QAccessible::Window << "Export läuft";
    QTest::newRow("About") << "frmAbout"
                           << "" << QAccessible::Dialog << "Info zu kwp";
    // The period box's text field takes the keyboard: named by what it is, not by the period
    // it holds (on Linux the box itself is named by its value, as Qt does for every box).
    QTest::newRow("period field") << "FMStart"
                                  << "periode" << QAccessible::EditableText << "Periode";
    QTest::newRow("mail link") << "frmAbout"
                               << "ctHyperLink1" << QAccessible::Link << "Hilfe zu KWP-Import";
    QTest::newRow("web link") << "frmAbout"
                              << "ctHyperLink2" << QAccessible::Link << "Dokumentation";
    QTest::newRow("meter") << "kwpexport"
                           << "fort1" << QAccessible::ProgressBar << "Exportfortschritt";
}

void KeyboardTest::roles() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    const std::unique_ptr<QWidget> shown = build(window);
    shown->show();
    // An empty control column means the window itself is checked.
    QWidget *widget = control.isEmpty() ? shown.get() : shown->findChild<QWidget *>(control);
    QVERIFY(widget);
    // A ProgressMeter wraps its bar, so role and name are expected on the QProgressBar inside it;
    // for a combo box they are expected on its line edit.
    if (auto *meter = qobject_cast<ProgressMeter *>(widget))
        widget = meter->findChild<QProgressBar *>();
    if (auto *box = qobject_cast<QComboBox *>(widget))
        widget = box->lineEdit();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QCOMPARE(accessible->role(), role);
    // Controls must match the name exactly; a window's title only has to begin with it, so
    // trailing text is allowed. The actual name is printed on failure.
    QVERIFY2(accessible->text(QAccessible::Name) == name ||
                 (control.isEmpty() && accessible->text(QAccessible::Name).startsWith(name)),
             qPrintable(accessible->text(QAccessible::Name)));
    // Only link rows go on to check the press action.
    if (role != QAccessible::Link)
        return;
    // A screen reader presses the link as a click does.
    QSignalSpy opened(qobject_cast<QLabel *>(widget), &QLabel::linkActivated);
    // Triggers the accessible press action and expects exactly one linkActivated emission whose
    // target contains the expected host.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first().first().toString().contains(QStringLiteral("firma.example")));
}

void KeyboardTest::ticksAnnouncedAsChecked() {
    const std::unique_ptr<QWidget> shown = build(QStringLiteral("FMStart"));
    shown->show();
    auto *mandant = shown->findChild<ListGrid *>(QStringLiteral("mandant"));
    QAccessibleTableInterface *table =
        QAccessible::queryAccessibleInterface(mandant)->tableInterface();
    QVERIFY(table);
    // In the initial data row 1 is ticked and row 0 is not. Each tick cell must be checkable,
    // carry the matching checked state, and be named markiert or nicht markiert to match.
    for (int row : {0, 1}) {
        QAccessibleInterface *cell = table->cellAt(row, 2);
        QVERIFY(cell->state().checkable);
        QCOMPARE(bool(cell->state().checked), row == 1);
        QCOMPARE(cell->text(QAccessible::Name),
                 row == 1 ? QStringLiteral("markiert") : QStringLiteral("nicht markiert"));
    }
    // Ticked from the keyboard, announced anew.
    mandant->setFocus();
    mandant->setSelectedRow(0);
    QTest::keyClick(mandant, Qt::Key_Space);
    QVERIFY(table->cellAt(0, 2)->state().checked);
    // After the tick, column 1 of row 0 is expected to read 3.
    QCOMPARE(mandant->grid().cellText(0, 1), QStringLiteral("3"));
}

void KeyboardTest::helpKeyOpensGuide() {
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    // messages_ is shared by every test in the run, so messages left by the link presses in roles
    // would otherwise be counted here.
    messages_.messages.clear(); // what the links of another test said
    QTemporaryDir documents;
    // Places an empty guide file where clerkGuidePath puts it under a fresh temporary directory,
    // creating the parent folders first; only the file's existence matters.
    QFile guide(clerkGuidePath(documents.path()));
    QVERIFY(QDir().mkpath(QFileInfo(guide).path()) && guide.open(QIODevice::WriteOnly));
    guide.close();
    HelpKey help(guide.fileName(), messages_);
    QList<QUrl> opened;
    // Replaces the opener so no viewer is launched: each requested URL is collected and reported
    // as opened.
    help.open = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    const std::unique_ptr<QWidget> shown = build(window);
    shown->show();
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown.get()));
    // F1 is sent from the last control in each window's tab order, so every window must pass the
    // key on to the help.
    shown->findChild<QWidget *>(order.last())->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    // With the guide present, exactly one local-file URL to it is opened and nothing is reported.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(guide.fileName())});
    QVERIFY(messages_.messages.isEmpty());
    // A guide missing from the installation is said, not passed over.
    QVERIFY(guide.remove());
    // The second F1 must not call the opener again, so opened still holds one URL, and exactly one
    // message containing the help's wording is recorded.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(messages_.messages.size(), 1);
    QVERIFY(messages_.messages.takeFirst().text.contains(QStringLiteral("Die Hilfe")));
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
