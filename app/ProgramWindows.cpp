/*
 * Builds one controller per window from the shared session and the main window, then connects each
 * of the main window's request signals to the controller that opens the matching window. Several
 * controllers get lambdas instead of values, so they read the session's database, its query text
 * or the window's export selection each time they run, not once at construction. The main window
 * also gets two server hooks: one logs on with the start-up arguments, falling back to the login
 * window, and one logs off.
 */
#include "app/ProgramWindows.h"

#include "app/FMStart.h"
#include "common/ProgramDocuments.h"
#include "core/PayrollDatabase.h"
#include "core/Session.h"
#include "login/LogonFlow.h"

// The initializer list follows the members' declaration order, which is the order C++ constructs
// them in.
ProgramWindows::ProgramWindows(Session &session, FMStart &mainWindow, const QString &logonArguments)
    : help(clerkGuidePath(), session.messages())
    , exporter(session, mainWindow, mainWindow)
    , login(session, mainWindow)
    , about(&mainWindow, session.messages(), payrollIniPath())
    , wageTypes(&mainWindow, {[&session] { return session.adocon().database(); }, &session.server(),
                              &session.messages()})
    , protocols(&mainWindow, session)
    , totals(&mainWindow,
             {[&session] { return session.adocon().database(); },
              [&session] { return session.sqltext(); },
              [&mainWindow] { return mainWindow.exportSelection(); }, &session.server()}) {
    QObject::connect(&mainWindow, &FMStart::exportRequested, &exporter, &ExportController::start);
    QObject::connect(&mainWindow, &FMStart::loginRequested, &login, &LoginController::showFromMenu);
    // The login window can end the program through the main window's own unload path.
    QObject::connect(&login, &LoginController::programEndRequested, &mainWindow,
                     &FMStart::Form_Unload);
    QObject::connect(&mainWindow, &FMStart::wageTypesRequested, &wageTypes,
                     &WageTypesController::open);
    QObject::connect(&mainWindow, &FMStart::aboutRequested, &about, &AboutController::open);
    QObject::connect(&mainWindow, &FMStart::protocolsRequested, &protocols,
                     &ProtocolsController::open);
    QObject::connect(&mainWindow, &FMStart::totalsRequested, &totals,
                     &PreviewTotalsController::open);
    QObject::connect(&mainWindow, &FMStart::previewRefreshed, &totals,
                     &PreviewTotalsController::previewChanged);
    // The hook captures logonArguments by value and reports success as a non-empty UserId after
    // the flow. When the flow asks the user, the login window's result decides that value instead.
    mainWindow.setServerHooks({[this, &session, logonArguments] {
                                   const LogonFlow::Startup startup =
                                       LogonFlow(session).ServerLogin(logonArguments);
                                   if (startup.next == LogonFlow::Startup::Next::AskUser)
                                       login.showAtStartup(startup.boxes);
                                   return !session.server().logon().UserId.isEmpty();
                               },
                               [&session] { session.server().ServerLogout(); }});
}

void ProgramWindows::programEnding() {
    // Only the exporter is told; the other controllers take no part in ending the program.
    exporter.programEnding();
}
