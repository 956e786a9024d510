/*
 * Drives the login dialog on real widgets, through the main window's start-up and through its
 * mLogin menu action, against a running demo ERP server fixture. initTestCase starts the server
 * once and writes a profile named cache into a temporary folder that every test shares. init gives
 * each test a fresh demo folder and clears the recorded messages, the end codes, the server's
 * ^ONLLAST global and the stored login.ini. start builds the session, the main window and the
 * program windows in that order and runs Form_Load, and cleanup destroys them in reverse order.
 */
#include "app/FMStart.h"
#include "app/ProgramWindows.h"
#include "core/Session.h"
#include "login/FMPass.h"
#include "tests/support/DemoFixture.h"
#include "tests/support/ErpServerFixture.h"
#include "tests/support/RecordedMessages.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// The dialog's boxes and buttons, by their names.
QLineEdit *box(const FMPass *dialog, const char *name) {
    // findChild searches every descendant by objectName, so these names must match the dialog's
    // widget names exactly; a name with no match gives null.
    return dialog->findChild<QLineEdit *>(QLatin1String(name));
}
QPushButton *button(const FMPass *dialog, const char *name) {
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}
} // namespace

// The login dialog as the user meets it: at start-up and from "&Login", on real widgets against
// the real demo ERP server.
class TestFMPass : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layoutAndKeyboard();
    void startupDialogLogsOn();
    void startupCloseBoxEndsProgram();
    void saveFromMenu_data();
    void saveFromMenu();
    void closingFromMenuKeepsLogOn_data();
    void closingFromMenuKeepsLogOn();
    void leavingFromMenuEndsProgram();

private:
    // The main window of a fresh session with the given start-up command line; dialogAction
    // runs while the start-up shows the dialog modally. Returns Form_Load's result.
    bool start(const QString &commandLine, std::function<void(FMPass &)> dialogAction = {});
    // Whatever the login window holds at the moment; it can be null, which
    // closingFromMenuKeepsLogOn expects after a close from the menu.
    FMPass *dialog() { return windows_->login.dialog(); }

    // Lives for the whole test case; every test logs on against this one server.
    std::unique_ptr<ErpServerFixture> server_;
    std::unique_ptr<DemoFolder> demo_;
    QTemporaryDir dir_;
    // Collects the messages the code under test would show, so tests can count them and read their
    // text.
    RecordedMessages messages_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<FMStart> window_;
    std::unique_ptr<ProgramWindows> windows_;
    // End codes handed to the end-program callback, recorded in place of ending the test process.
    QList<int> ended_;
};

void TestFMPass::initTestCase() {
    // Keeps the outer environment's values out of the code under test; kwpctlLogon in the log-on
    // tests sets KWP_PROFILE_DIR to choose the profile folder.
    qunsetenv("windir");
    qunsetenv("KWP_PROFILE_DIR");
    server_ = std::make_unique<ErpServerFixture>();
    // A failure here aborts the whole test case and prints the fixture's own error text.
    QVERIFY2(server_->isRunning(), qPrintable(server_->error()));
    QVERIFY(server_->writeProfile(dir_.path(), "cache", ErpServerFixture::ProfileKind::Cache));
}

void TestFMPass::init() {
    demo_ = std::make_unique<DemoFolder>();
    messages_.messages.clear();
    ended_.clear();
    // The server records the values of the last check in ^ONLLAST, so clearing it lets
    // saveFromMenu tell whether its dialog sent a check.
    server_->killGlobal("^ONLLAST");
    // Removes a log-on stored by an earlier test; saveFromMenu expects the file to exist only
    // after a successful save.
    QFile::remove(dir_.filePath("login.ini"));
}

void TestFMPass::cleanup() {
    // Reverse order of creation, since the program windows take the main window and the session,
    // and the main window takes the session.
    windows_.reset();
    window_.reset();
    session_.reset();
    demo_.reset();
}

bool TestFMPass::start(const QString &commandLine, std::function<void(FMPass &)> dialogAction) {
    session_ = std::make_unique<Session>(messages_);
    session_->server().settings().profileDirectory = dir_.path();
    // Points the stored log-on at dir_, so a successful dialog log-on writes the login.ini that
    // the tests read and test for.
    session_->setStoredLogon(LogonSettings(dir_.filePath("login.ini")));
    window_ = std::make_unique<FMStart>(
        *session_, PayrollSource{PayrollSource::Kind::Sqlite, demo_->databasePath()});
    // Records the code in place of ending the program, so tests can check that the program ended
    // and with which code.
    window_->setEndProgram([this](int code) { ended_ << code; });
    windows_ = std::make_unique<ProgramWindows>(*session_, *window_, commandLine);
    // The action is queued before Form_Load, so the zero-delay timer fires only once the event
    // loop turns while the start-up shows the dialog. A failed QVERIFY inside the lambda returns
    // only from the lambda: the failure is recorded, but Form_Load still runs to its end.
    if (dialogAction)
        QTimer::singleShot(0, this, [this, dialogAction] {
            QVERIFY(dialog() && dialog()->isVisible() && dialog()->isModal());
            QVERIFY(!dialog()->parentWidget());
            dialogAction(*dialog());
        });
    // False when the start-up ends the program, as when the user closes the start-up dialog.
    return window_->Form_Load();
}

void TestFMPass::layoutAndKeyboard() {
    // The command line gives company 1, branch 0, an empty fiscal year, password demo and profile
    // cache, so start-up logs on without a dialog and the menu brings the first showing.
    QVERIFY(start("1 0  demo cache"));
    window_->findChild<QAction *>("mLogin")->trigger();
    FMPass *d = dialog();
    QVERIFY(QTest::qWaitForWindowActive(d));
    QCOMPARE(d->windowTitle(), QStringLiteral("KORVEX Benutzeranmeldung"));
    // Shown from the menu, the dialog is owned by the main window and is not modal, unlike the
    // parentless modal start-up dialog.
    QCOMPARE(d->parentWidget(), window_.get());
    QVERIFY(!d->isModal());
    QCOMPARE(box(d, "PASSW")->echoMode(), QLineEdit::Password);
    QCOMPARE(QApplication::focusWidget(), box(d, "PASSW"));
    // Tab order: server, company, branch, password, the two buttons.
    box(d, "BSERVER")->setFocus();
    for (QWidget *next : QList<QWidget *>{box(d, "BFIRMA"), box(d, "BFIL"), box(d, "PASSW"),
                                          button(d, "BUSpeich"), button(d, "BUAusst")}) {
        // Each Tab press starts from wherever focus lies now, so the list must follow the focus
        // chain in order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Every text fits its place in the designed layout.
    for (QWidget *w : d->findChildren<QWidget *>())
        QVERIFY2(w->sizeHint().height() <= w->height() + 4 || qobject_cast<QLineEdit *>(w),
                 qPrintable(w->objectName()));
}

void TestFMPass::startupDialogLogsOn() {
    // A wrong password on the command line: the dialog comes with empty boxes; the user types.
    const bool loaded = start("1 0  falsch cache", [](FMPass &d) {
        QVERIFY(box(&d, "BSERVER")->text().isEmpty() && box(&d, "PASSW")->text().isEmpty());
        box(&d, "BSERVER")->setText("cache");
        box(&d, "BFIRMA")->setText("1");
        box(&d, "BFIL")->setText("1");
        QTest::keyClicks(box(&d, "PASSW"), "demo");
        QTest::keyClick(box(&d, "PASSW"), Qt::Key_Return); // the log-on button is the default
    });
    QVERIFY(loaded);
    QVERIFY(!dialog()->isVisible());
    // Branch 1 logs on as a different user than branch 0 does.
    QCOMPARE(session_->server().logon().UserName, QStringLiteral("Filiale Eins"));
    QVERIFY(window_->windowTitle().contains(QStringLiteral("Benutzer: Filiale Eins")));
    const LogonValues stored = session_->storedLogon().read();
    // The concatenation "cache" + "1" + "1" + "demo" gives "cache11demo": the successful log-on
    // stored all four values typed.
    QCOMPARE(stored.profile + stored.company + stored.branch + stored.password,
             QStringLiteral("cache11demo"));
}

void TestFMPass::startupCloseBoxEndsProgram() {
    // Closing the start-up dialog makes Form_Load return false, with no user and the database left
    // closed.
    QVERIFY(!start("1 0  falsch cache", [](FMPass &d) { d.close(); }));
    QVERIFY(session_->server().logon().UserId.isEmpty());
    QVERIFY(!session_->adocon().isOpen());
}

void TestFMPass::saveFromMenu_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("passwordAfter");
    QTest::addColumn<QString>("message");
    // hidden means the dialog closes after the save; passwordAfter is the password box's text
    // afterwards; message is a part of the single message shown, and empty means no message.
    QTest::newRow("accepted") << "cache"
                              << "1"
                              << "demo" << true << "demo"
                              << "";
    QTest::newRow("rejected") << "cache"
                              << "1"
                              << "nein" << false << ""
                              << "";
    QTest::newRow("empty password") << "cache"
                                    << "1"
                                    << "" << false << ""
                                    << "";
    // Failures with a cause named in a message keep the typed password, while a rejected password
    // clears the box.
    QTest::newRow("no such profile") << "nix"
                                     << "1"
                                     << "demo" << false << "demo"
                                     << "nix";
    QTest::newRow("company not a number") << "cache"
                                          << "1)"
                                          << "demo" << false << "demo"
                                          << "Firma";
}

void TestFMPass::saveFromMenu() {
    QFETCH(QString, profile);
    QFETCH(QString, company);
    QFETCH(QString, password);
    QFETCH(bool, hidden);
    QFETCH(QString, passwordAfter);
    QFETCH(QString, message);
    QVERIFY(start("1 0  demo cache"));
    const QString caption = window_->windowTitle();
    window_->findChild<QAction *>("mLogin")->trigger();
    FMPass *d = dialog();
    // The branch is always "1"; the fifth value stays empty.
    d->fill({profile, company, "1", password, {}});
    QTest::mouseClick(button(d, "BUSpeich"), Qt::LeftButton);
    QCOMPARE(!d->isVisible(), hidden);
    QCOMPARE(box(d, "PASSW")->text(), passwordAfter);
    QCOMPARE(box(d, "BSERVER")->text(), profile); // the other boxes keep their texts
    QCOMPARE(messages_.messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY(messages_.messages.first().text.contains(message));
    // The start-up logged on with branch 0, so only an accepted save changes the branch to 1.
    QCOMPARE(session_->server().logon().BranchNo, QString(hidden ? "1" : "0"));
    QCOMPARE(window_->windowTitle(), caption); // a log-on from the menu keeps the caption
    QCOMPARE(QFile::exists(dir_.filePath("login.ini")), hidden);
    // With an empty password the dialog sends no check: ^ONLLAST holds nothing, or only the "demo"
    // from the start-up's check.
    if (password.isEmpty())
        QVERIFY(server_->global("^ONLLAST(\"pw\")").isEmpty() ||
                server_->global("^ONLLAST(\"pw\")") == "demo"); // only the start-up's check
    if (hidden) {                                               // shown again, it keeps its texts
        window_->findChild<QAction *>("mLogin")->trigger();
        // On success the dialog is only hidden, so the menu shows the same object again.
        QCOMPARE(dialog(), d);
        QCOMPARE(box(d, "PASSW")->text(), QStringLiteral("demo"));
    }
}

void TestFMPass::closingFromMenuKeepsLogOn_data() {
    QTest::addColumn<bool>("escape"); // else the close box
    QTest::newRow("close box") << false;
    QTest::newRow("Esc") << true;
}

void TestFMPass::closingFromMenuKeepsLogOn() {
    QFETCH(bool, escape);
    QVERIFY(start("1 0  demo cache"));
    const QString userId = session_->server().logon().UserId;
    const QString userName = session_->server().logon().UserName;
    QVERIFY(!userId.isEmpty());
    window_->findChild<QAction *>("mLogin")->trigger();
    if (escape)
        QTest::keyClick(dialog(), Qt::Key_Escape);
    else
        dialog()->close();
    // The connection stays logged on as that user, and the journals say so.
    QCOMPARE(session_->server().logon().UserId, userId);
    QCOMPARE(session_->server().logon().UserName, userName);
    QVERIFY(ended_.isEmpty());
    QVERIFY(session_->server().logon().Connected);
    // QTRY_VERIFY keeps the event loop running while it polls, since the dialog is not gone at the
    // moment it closes.
    QTRY_VERIFY(!dialog()); // the next showing starts afresh
    window_->findChild<QAction *>("mLogin")->trigger();
    // A new dialog starts with an empty server box, unlike the hidden dialog that saveFromMenu
    // reuses.
    QVERIFY(box(dialog(), "BSERVER")->text().isEmpty());
}

void TestFMPass::leavingFromMenuEndsProgram() {
    // "Beenden" in the dialog ends the program in order: log-off, database closed.
    QVERIFY(start("1 0  demo cache"));
    window_->findChild<QAction *>("mLogin")->trigger();
    QTest::mouseClick(button(dialog(), "BUAusst"), Qt::LeftButton);
    // Exactly one end, with code 0.
    QCOMPARE(ended_, QList<int>{0});
    QVERIFY(!session_->server().logon().Connected);
    QVERIFY(!session_->adocon().isOpen());
}

QTEST_MAIN(TestFMPass)
#include "tst_fmpass.moc"
