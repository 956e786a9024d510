/*
 * Parses the command line and answers help, version and usage errors without a window. It refuses
 * to run without a display, sets up Qt's German texts, the dialog font and accessibility roles,
 * loads the INI into a Session, builds the main window with its ProgramWindows wiring and runs the
 * event loop. Exit codes: 0 for help and version, 2 for a usage error, a missing display or a bad
 * INI, 1 when Form_Load fails.
 */
#include "app/FMStart.h"
#include "app/MainOptions.h"
#include "app/ProgramWindows.h"
#include "common/QtTranslations.h"
#include "core/ProgramIni.h"
#include "core/Session.h"
#include "core/Version.h"
#include "widgets/Accessibility.h"
#include "widgets/DialogFont.h"
#include "widgets/MessageBoxMessages.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const MainOptions options = parseMainOptions(arguments);
    switch (options.action) {
    case MainOptions::Action::Help:
        QTextStream(stdout) << mainUsage();
        return 0;
    case MainOptions::Action::Version:
        QTextStream(stdout) << "kwp-import " << versionText << '\n';
        return 0;
    case MainOptions::Action::Usage:
        QTextStream(stderr) << options.problem << "\n\n" << mainUsage();
        return 2;
    case MainOptions::Action::Run:
        break;
    }
    // Checked before any QApplication exists, so the text goes to standard error rather than to a
    // message box.
    if (!displayAvailable()) {
        StderrMessages().tell(noDisplayText());
        return 2;
    }
    QApplication app(argc, argv);
    installGermanQtTexts(app, QCoreApplication::applicationDirPath());
    // The user's dialog font, at least the 8 points the fixed layouts were drawn for; they
    // widen with a larger one.
    QApplication::setFont(dialogFont(QApplication::font()));
    installAccessibleRoles();
    // Created before the Session so that an INI error can already be shown in a box.
    MessageBoxMessages messageBoxes;

    const ProgramIni ini = loadProgramIni();
    if (!ini.ok()) {
        messageBoxes.tell(ini.error);
        return 2;
    }
    Session session(messageBoxes);
    ini.applyTo(session);

    FMStart window(session, options.payrollSource);
    // The remaining arguments joined with blanks become the log-on values; with none given the
    // string is empty.
    ProgramWindows windows(session, window, options.rest.join(QLatin1Char(' ')));
    // Ending stops the exporter first, then leaves the event loop with the given code.
    window.setEndProgram([&windows](int code) {
        windows.programEnding();
        QCoreApplication::exit(code);
    });
    // A failed Form_Load ends with 1 before the window is ever shown.
    if (!window.Form_Load())
        return 1;
    window.show();
    return app.exec();
}
