/*
 * Shows a fixed-size log-on dialog with boxes for server profile, company, branch and password and
 * two buttons, all placed in twips that FittedLayout converts. The dialog does not log on itself:
 * the buttons and the close box only emit signals, and fill() and values() carry the four texts in
 * and out as LogonValues. Esc and the close box both go through closeEvent. The password box takes
 * focus whenever the dialog is shown or becomes active.
 */
#include "login/FMPass.h"

#include "login/LoginTexts.h"
#include "widgets/FittedLayout.h"
#include "widgets/ScreenFit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

FMPass::FMPass(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FMPass"));
    setWindowTitle(LoginTexts::caption());
    const FittedLayout layout(this);
    // All sizes and rectangles here are in twips; FittedLayout turns them into pixels for this
    // widget.
    setFixedSize(layout.twips(3450), layout.twips(2385));

    // Each rectangle gives x, y, width and height in twips.
    const auto place = [&layout](QWidget *widget, const QRect &twips) {
        widget->setGeometry(layout.twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    };
    const auto label = [this, &place](const QString &text, const QRect &twips) {
        auto *l = new QLabel(text, this);
        place(l, twips);
        return l;
    };
    // Screen readers name each box as its label does, without the colon.
    const auto box = [this, &place](const char *name, const QString &spoken, const QRect &twips) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(spoken);
        place(b, twips);
        return b;
    };
    QLabel *server = label(LoginTexts::serverLabel(), {480, 160, 615, 255});
    BSERVER = box("BSERVER", LoginTexts::serverName(), {1080, 120, 1455, 285});
    QLabel *firma = label(LoginTexts::companyLabel(), {600, 640, 495, 255});
    BFIRMA = box("BFIRMA", LoginTexts::companyName(), {1080, 600, 375, 285});
    QLabel *filiale = label(LoginTexts::branchLabel(), {1680, 640, 495, 255});
    BFIL = box("BFIL", LoginTexts::branchName(), {2160, 600, 375, 285});
    QLabel *passwort = label(LoginTexts::passwordLabel(), {240, 1360, 735, 255});
    PASSW = box("PASSW", LoginTexts::passwordName(), {1080, 1320, 1455, 285});
    PASSW->setEchoMode(QLineEdit::Password);
    // Shown as "*" whatever the style's own mask character is.
    PASSW->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // The buddies make each label's "&" letter move focus to its box, for example Alt+P to the
    // password.
    server->setBuddy(BSERVER);
    firma->setBuddy(BFIRMA);
    filiale->setBuddy(BFIL);
    passwort->setBuddy(PASSW);

    BUSpeich = new QPushButton(LoginTexts::logOnButton(), this);
    BUSpeich->setObjectName(QStringLiteral("BUSpeich"));
    place(BUSpeich, {240, 1920, 1455, 375});
    // Enter logs on from any box; since "Beenden" is not auto-default, focusing it leaves
    // "Anmelden" as the default.
    BUSpeich->setDefault(true);
    BUAusst = new QPushButton(LoginTexts::endButton(), this);
    BUAusst->setObjectName(QStringLiteral("BUAusst"));
    place(BUAusst, {1920, 1920, 1455, 375});
    BUAusst->setAutoDefault(false);

    // Tab runs through the boxes top to bottom and left to right, then through the two buttons.
    setTabOrder(BSERVER, BFIRMA);
    setTabOrder(BFIRMA, BFIL);
    setTabOrder(BFIL, PASSW);
    setTabOrder(PASSW, BUSpeich);
    setTabOrder(BUSpeich, BUAusst);

    connect(BUSpeich, &QPushButton::clicked, this, &FMPass::saveRequested);
    connect(BUAusst, &QPushButton::clicked, this, &FMPass::exitRequested);
}

void FMPass::fill(const LogonValues &boxes) {
    BSERVER->setText(boxes.profile);
    BFIRMA->setText(boxes.company);
    BFIL->setText(boxes.branch);
    PASSW->setText(boxes.password);
}

LogonValues FMPass::values() const {
    LogonValues values;
    values.profile = BSERVER->text();
    values.company = BFIRMA->text();
    values.branch = BFIL->text();
    values.password = PASSW->text();
    return values;
}

void FMPass::clearPassword() {
    PASSW->clear();
    PASSW->setFocus();
}

// The dialog is centred over the owner when there is one, otherwise over the available area of its
// own screen or, without one, the primary screen. keepOnScreen then keeps the dialog on the
// screen.
void FMPass::centre() {
    const QWidget *owner = parentWidget();
    const QRect area = owner ? owner->frameGeometry()
                             : (screen() ? screen()->availableGeometry()
                                         : QGuiApplication::primaryScreen()->availableGeometry());
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
    keepOnScreen(this);
}

// The close is always accepted; what it means is left to whoever handles closeBoxUsed.
void FMPass::closeEvent(QCloseEvent *event) {
    event->accept();
    emit closeBoxUsed();
}

// QDialog::reject would only hide the dialog, without closeEvent and so without closeBoxUsed.
void FMPass::reject() {
    // Esc counts as the close box.
    close();
}

void FMPass::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    // Focus returns to the password box each time the window becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        PASSW->setFocus();
}

void FMPass::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    PASSW->setFocus();
}
