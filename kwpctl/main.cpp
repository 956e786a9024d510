/*
 * Dispatches the command-line tool. The first argument names a command, and the matching Command
 * supplies its options and its run function. Before parsing, application() chooses between a core
 * and a GUI application from the raw arguments. main then builds a parser for just that command's
 * options. The arguments are checked fully (parse errors, unknown options, repeats, optionProblem)
 * before the program's ini is loaded into the session and the command runs.
 */
#include "common/QtTranslations.h"
#include "core/PayrollDatabase.h"
#include "core/ProgramIni.h"
#include "core/Version.h"
#include "gateway/GatewaySettings.h"
#include "kwpctl/Commands.h"
#include "kwpctl/KwpctlTexts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <memory>

namespace {
// This order is the order of the overview's entries, and main runs the first command whose name
// matches.
QList<Command> commands() {
    return {previewCommand(),   execCommand(),    exportCommand(), logonCommand(),
            wageTypesCommand(), journalCommand(), profileCommand()};
}

QString overview() {
    QString text = KwpctlTexts::overviewHead();
    for (const Command &command : commands())
        text += QStringLiteral("  kwpctl %1 %2\n      %3\n")
                    .arg(command.name, command.synopsis, command.summary);
    text += KwpctlTexts::overviewTail();
    return text;
}

// An option without a value has an empty valueName and would give "--dump \n"; the replace turns
// that into "--dump\n".
QString usage(const Command &command) {
    QString text = KwpctlTexts::usageHead().arg(command.name, command.synopsis, command.summary);
    for (const QCommandLineOption &option : command.options)
        text += QStringLiteral("  --%1 %2\n      %3\n")
                    .arg(option.names().first(), option.valueName(), option.description())
                    .replace(QStringLiteral(" \n"), QStringLiteral("\n"));
    return text;
}

// Success goes to standard output and every other code to standard error; the code is returned as
// the exit code.
int print(const QString &text, int code) {
    QTextStream(code == Success ? stdout : stderr) << text;
    return code;
}

// Whether the arguments give the option, in any of the parser's spellings.
bool given(int argc, char *argv[], const QString &option) {
    // Scanning starts at argv[2] because argv[1] is the command's name. Only the part before '='
    // is compared, so "--x=1", "--x" and "-x" all count, matching the single-dash long-option mode
    // that main gives the parser.
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]).section(QLatin1Char('='), 0, 0);
        if (argument == QLatin1String("--") + option || argument == QLatin1String("-") + option)
            return true;
    }
    return false;
}

// The application object a command needs: one that paints gets Qt's GUI module with its fonts,
// on a platform that needs no display (kwpctl runs from scheduled tasks and over SSH).
std::unique_ptr<QCoreApplication> application(int &argc, char *argv[]) {
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Command &command : commands())
        if (command.name == first && !command.paintsWith.isEmpty() &&
            given(argc, argv, command.paintsWith)) {
#ifndef Q_OS_WIN
            // A QT_QPA_PLATFORM already set in the environment is kept.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
            return std::make_unique<QGuiApplication>(argc, argv);
        }
    return std::make_unique<QCoreApplication>(argc, argv);
}
} // namespace

int main(int argc, char *argv[]) {
    // The application object has to exist before the translations and arguments are read, so it is
    // chosen from the raw argv.
    const std::unique_ptr<QCoreApplication> application = ::application(argc, argv);
    QCoreApplication &app = *application;
    // The parser's own error texts appear in the messages.
    installGermanQtTexts(app, QCoreApplication::applicationDirPath());
    QCoreApplication::setApplicationName(QStringLiteral("kwpctl"));
    QCoreApplication::setApplicationVersion(QLatin1String(versionText));
    const QStringList arguments = app.arguments();
    const QString first = arguments.value(1);
    // --version and --help count only as the first argument; after a command name they belong to
    // that command's parser.
    if (first == QLatin1String("--version") || first == QLatin1String("-v"))
        return print(QStringLiteral("kwpctl %1\n").arg(QLatin1String(versionText)), Success);
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        return print(overview(), Success);

    for (const Command &command : commands()) {
        if (command.name != first)
            continue;
        QCommandLineParser parser;
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
        parser.addOption(help);
        parser.addOptions(command.options);
        // The command's name stands where the parser expects the program's.
        if (!parser.parse(arguments.mid(1))) {
            const QStringList unknown = parser.unknownOptionNames();
            const QString problem = unknown.isEmpty()
                                        ? KwpctlTexts::faultyArguments(parser.errorText())
                                        : KwpctlTexts::unknownOption(unknown.first());
            return print(problem + QStringLiteral("\n\n") + usage(command), Failed);
        }
        if (parser.isSet(help))
            return print(usage(command), Success);
        // Every option is checked before anything is opened or sent.
        const QStringList given = parser.optionNames();
        // optionNames lists an option once per occurrence, so "--db a --db b" counts db twice and
        // is refused.
        for (const QString &name : given)
            if (given.count(name) > 1)
                return print(KwpctlTexts::optionTwice(name) + QStringLiteral("\n\n") +
                                 usage(command),
                             Failed);
        if (const QString problem = optionProblem(parser); !problem.isEmpty())
            return print(problem + QStringLiteral("\n\n") + usage(command), Failed);
        // The ini is loaded only for a known command whose arguments passed, so help and usage
        // errors work without it.
        const ProgramIni ini = loadProgramIni();
        if (!ini.ok())
            return print(ini.error + QLatin1Char('\n'), Failed);
        CommandContext context(parser, usage(command));
        ini.applyTo(context.session);
        return command.run(context);
    }
    // With no argument only the overview is printed; an unknown name adds its message first. Both
    // go to standard error with Failed.
    return print(first.isEmpty()
                     ? overview()
                     : KwpctlTexts::unknownCommand(first) + QStringLiteral("\n\n") + overview(),
                 Failed);
}
