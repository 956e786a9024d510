/*
 * Parses the program's command line into a MainOptions: an action (run, help, version or usage),
 * the arguments that are not options, and for a run the payroll source. Options must start with
 * "--". A lone "--" makes everything after it plain arguments. The other helpers give the usage
 * text and tell whether a graphical display can be expected.
 */
#include "app/MainOptions.h"

#include "app/MainWindowTexts.h"

MainOptions parseMainOptions(const QStringList &arguments) {
    MainOptions options;
    QString db;
    bool onlyValues = false;
    // Starts at 1 to skip the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (onlyValues || !argument.startsWith(QLatin1String("--"))) {
            options.rest.append(argument);
        } else if (argument == QLatin1String("--")) {
            onlyValues = true;
        } else if (argument == QLatin1String("--db") && i + 1 < arguments.size()) {
            db = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--db="))) {
            db = argument.mid(5);
        } else if (argument == QLatin1String("--help")) {
            options.action = MainOptions::Action::Help;
        } else if (argument == QLatin1String("--version")) {
            options.action = MainOptions::Action::Version;
        } else {
            // The first unknown option stops parsing; no payroll source is set.
            options.action = MainOptions::Action::Usage;
            options.problem = MainWindowTexts::unknownOption(argument);
            return options;
        }
    }
    // Help and Version need no payroll source. When both are given, the later one wins.
    if (options.action != MainOptions::Action::Run)
        return options;
    // An empty value, including "--db=", falls back to the INI file.
    options.payrollSource = db.isEmpty() ? payrollSourceFromIni() : payrollSourceFromOption(db);
    return options;
}

QString mainUsage() {
    return MainWindowTexts::usage();
}

bool displayAvailable() {
#if defined(Q_OS_LINUX)
    // On Linux a display is assumed only when one of these variables is set. Elsewhere it is
    // always assumed.
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

QString noDisplayText() {
    return MainWindowTexts::noDisplay();
}
