/*
 * Opens the About window and keeps one open at a time: while window_ is set, open() raises and
 * activates the existing window instead of building another. A new window gets settings read from
 * the INI file at that moment, the registry and the configured system information program, and the
 * shared user message sink.
 */
#include "about/AboutController.h"

#include "about/AboutSettings.h"
#include "about/frmAbout.h"
#include "common/ProgramDocuments.h"

#include <QWidget>

AboutController::AboutController(QWidget *mainWindow, UserMessages &messages, QString iniPath,
                                 const Registry *registry, QString documentsFolder)
    : mainWindow_(mainWindow)
    , messages_(messages)
    , iniPath_(std::move(iniPath))
    , registry_(registry)
    , documentsFolder_(documentsFolder.isEmpty() ? installedDocumentsFolder()
                                                 : std::move(documentsFolder)) {}

void AboutController::open() {
    if (window_) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    // Read again for each new window, so INI changes show the next time a window is built.
    const AboutSettings settings = readAboutSettings(iniPath_, documentsFolder_);
    window_ = new frmAbout(settings, SystemInfoSources{registry_, settings.systemInfoProgram},
                           messages_, mainWindow_);
    window_->show();
}

frmAbout *AboutController::window() const {
    return window_;
}
