/*
 * Keeps at most one assignment window through a guarded pointer, which becomes null once the
 * window deletes itself.
 */
#include "wagetypes/WageTypesController.h"

#include "wagetypes/FMLart.h"

WageTypesController::WageTypesController(QWidget *mainWindow, Dependencies dependencies)
    : QObject(mainWindow)
    , mainWindow_(mainWindow)
    , dependencies_(std::move(dependencies)) {}

void WageTypesController::open() {
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    auto *window = new FMLart(dependencies_.database(), *dependencies_.server,
                              *dependencies_.messages, mainWindow_);
    // A window that failed to load is deleted before window_ is set, so the next open builds a new
    // one.
    if (!window->Form_Load()) {
        delete window;
        return;
    }
    window_ = window;
    window->show();
}

FMLart *WageTypesController::window() const {
    return window_;
}
