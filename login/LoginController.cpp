/*
 * Keeps the one login dialog, creates it on demand, and sets its owner and modality for start-up
 * or for the menu. The dialog's buttons and close box are wired to save, leaveProgram and
 * closeBoxUsed. save hands the boxes to LogonFlow and hides the dialog, keeps it, or clears its
 * password, as the flow says. dialog_ is a QPointer, so after the close box has had the dialog
 * deleted each use finds it null.
 */
#include "login/LoginController.h"

#include "core/Session.h"
#include "login/FMPass.h"
#include "login/LogonFlow.h"

#include <QCoreApplication>
#include <QWidget>

LoginController::LoginController(Session &session, QWidget &mainWindow)
    : session_(session)
    , mainWindow_(&mainWindow) {}

LoginController::~LoginController() {
    // Deletes the dialog only if it still exists; the QPointer is null once deleteLater has run.
    delete dialog_;
}

FMPass *LoginController::ensureDialog() {
    if (!dialog_) {
        dialog_ = new FMPass();
        connect(dialog_, &FMPass::saveRequested, this, &LoginController::save);
        connect(dialog_, &FMPass::exitRequested, this, &LoginController::leaveProgram);
        connect(dialog_, &FMPass::closeBoxUsed, this, &LoginController::closeBoxUsed);
    }
    return dialog_;
}

void LoginController::showAtStartup(const LogonValues &boxes) {
    FMPass *dialog = ensureDialog();
    dialog->fill(boxes);
    // Without an owner and application-modal, exec() blocks until the dialog is hidden or closed.
    dialog->setParent(nullptr, dialog->windowFlags());
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->adjustSize();
    dialog->centre();
    dialog->exec();
}

void LoginController::showFromMenu() {
    FMPass *dialog = ensureDialog();
    // setParent with the dialog's own flags keeps it a separate dialog window instead of turning
    // it into a child widget.
    if (dialog->parentWidget() != mainWindow_)
        dialog->setParent(mainWindow_, dialog->windowFlags());
    dialog->setWindowModality(Qt::NonModal);
    // An already visible dialog stays where it is.
    if (!dialog->isVisible())
        dialog->centre();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void LoginController::save() {
    FMPass *dialog = dialog_;
    switch (LogonFlow(session_).fromDialog(dialog->values())) {
    case LogonFlow::DialogNext::Hide:
        // processEvents runs before dialog_ is used again and may carry out a deletion already
        // scheduled, hence the null check.
        QCoreApplication::processEvents();
        if (dialog_)
            dialog_->hide();
        return;
    case LogonFlow::DialogNext::Stay:
        return;
    case LogonFlow::DialogNext::RetryPassword:
        if (!dialog_)
            return;
        dialog_->clearPassword();
        QCoreApplication::processEvents();
        return;
    }
}

void LoginController::leaveProgram() {
    // Without a main window, closing the dialog goes through closeBoxUsed, which hides it and ends
    // the start-up's exec().
    if (mainWindow_)
        emit programEndRequested();
    else if (dialog_)
        dialog_->close();
}

void LoginController::closeBoxUsed() {
    // A log-on in force stays: the connection is still logged on as that user, and the
    // journals of later exports must say who sent the data. At start-up there is none yet,
    // so closing the dialog still ends the program.
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
    }
}

FMPass *LoginController::dialog() const {
    return dialog_;
}
