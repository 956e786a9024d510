/*
 * Connects the export run to the main window. The controller builds its members in declaration
 * order: the progress view, then the journal, then the repeat guard that wraps the journal, then
 * the run that reports to the guard. It serves as the run's origin and reports a journal write
 * error after each run.
 */
#include "export/ExportController.h"

#include "core/Session.h"
#include "export/ExportMainWindow.h"
#include "export/ExportTexts.h"

#include <QCoreApplication>
#include <QWidget>

// Member order matters here: guard_ needs journal_ and run_ needs guard_, so the three must stay
// declared in this order.
ExportController::ExportController(Session &session, QWidget &window, ExportMainWindow &mainWindow)
    : session_(session)
    , window_(&window)
    , mainWindow_(mainWindow)
    , view_(&window)
    , journal_(session)
    , guard_(session, journal_,
             [&session](const QString &earlierRuns) {
                 return session.messages().confirm(
                     {ExportTexts::repeatQuestionTitle(),
                      earlierRuns + QStringLiteral("\n\n") + ExportTexts::repeatQuestion(),
                      QString()});
             })
    , run_(session, view_, *this, &guard_) {}

void ExportController::programEnding() {
    ending_ = true;
}

// A call while ending or while a run is under way does nothing, and lastOutcome_ keeps its value.
void ExportController::start(qint64 previewCount) {
    if (ending_ || run_.isRunning())
        return;
    lastOutcome_ = run_.run(previewCount);
    // window_ turns null if the main window was destroyed while the run let the message loop run;
    // mainWindow_ must not be touched then.
    if (window_)
        mainWindow_.exportEnded();
    if (!ending_ && !journal_.writeError().isEmpty())
        session_.messages().tell(journal_.writeError());
}

ExportSelection ExportController::selection() {
    return window_ ? mainWindow_.exportSelection() : ExportSelection();
}

void ExportController::setExportButtonVisible(bool visible) {
    if (!ending_ && window_)
        mainWindow_.setExportButtonVisible(visible);
}

// Once the program is ending or the window is gone, this returns false, and the run stops sending
// at that point.
bool ExportController::letMessageLoopRun() {
    QCoreApplication::processEvents();
    return !ending_ && window_;
}
