/*
 * Defines the options several kwpctl commands share, checks the values of --period and --clients
 * before anything is opened or sent, and provides the CommandContext steps a command runs in turn:
 * opening the payroll database, choosing client keys, choosing the period and logging on. Each
 * step tells its own failure through messages and returns false or a failed result. A command can
 * therefore chain the steps with || and simply return Failed. The payroll source is chosen afresh
 * on each open, from --db or else the INI file.
 */
#include "kwpctl/Commands.h"

#include "core/ClientKeys.h"
#include "core/PayrollStartup.h"
#include "core/PayrollTexts.h"
#include "core/Period.h"
#include "kwpctl/KwpctlTexts.h"
#include "login/LogonFlow.h"

#include <QTextStream>

namespace CommonOptions {
QCommandLineOption db() {
    return {QStringLiteral("db"), KwpctlTexts::dbHelp(), QStringLiteral("DB")};
}
QCommandLineOption period() {
    return {QStringLiteral("period"), KwpctlTexts::periodHelp(), QStringLiteral("P")};
}
QCommandLineOption clients() {
    return {QStringLiteral("clients"), KwpctlTexts::clientsHelp(), QStringLiteral("3,999")};
}
QCommandLineOption profile() {
    return {QStringLiteral("profile"), KwpctlTexts::profileHelp(), QStringLiteral("NAME")};
}
QCommandLineOption company() {
    return {QStringLiteral("company"), KwpctlTexts::companyHelp(), QStringLiteral("FIRMA")};
}
QCommandLineOption branch() {
    return {QStringLiteral("branch"), KwpctlTexts::branchHelp(), QStringLiteral("FILIALE")};
}
} // namespace CommonOptions

// Members are initialised in declaration order, so messages must stay declared before session;
// otherwise the session would be handed an object not yet constructed.
CommandContext::CommandContext(const QCommandLineParser &parser, const QString &usageText)
    : options(parser)
    , usage(usageText)
    , session(messages) {}

// Writes the problem, a blank line, then the command's whole usage text to standard error, and
// returns exit code 2.
int CommandContext::failUsage(const QString &problem) {
    QTextStream(stderr) << problem << "\n\n" << usage;
    return Failed;
}

int CommandContext::fail(const QString &text, const QString &details) {
    messages.tell(text, QString(), details);
    return Failed;
}

QString optionProblem(const QCommandLineParser &options) {
    // Only options the command has can have been given.
    const QStringList given = options.optionNames();
    const QString period = QStringLiteral("period");
    if (given.contains(period)) {
        // The option name goes in front of periodProblem's sentence, so the user sees which option
        // is wrong.
        if (const QString problem = periodProblem(options.value(period)); !problem.isEmpty())
            return QStringLiteral("--period: ") + problem;
    }
    const QString clients = QStringLiteral("clients");
    if (given.contains(clients)) {
        QStringList numbers;
        // A value parseClientNumbers rejects and a value that parses but names no client get
        // different texts; noClients names the option itself and so gets no "--clients: " prefix.
        if (!parseClientNumbers(options.value(clients), numbers))
            return QStringLiteral("--clients: ") +
                   PayrollTexts::notClientNumbers(options.value(clients));
        if (numbers.isEmpty())
            return KwpctlTexts::noClients();
    }
    return QString();
}

namespace {
PayrollSource payrollSource(const QCommandLineParser &options) {
    const QString db = options.value(QStringLiteral("db"));
    // An unset --db and a --db given as an empty value both fall back to the INI file's database.
    return db.isEmpty() ? payrollSourceFromIni() : payrollSourceFromOption(db);
}
} // namespace

bool CommandContext::openPayroll() {
    return told(::openPayroll(session, payrollSource(options)));
}

bool CommandContext::openDatabase() {
    return told(session.adocon().open(payrollSource(options)));
}

// Gives false after telling the user, and leaves keys unchanged. An empty --clients list is not
// rejected here; optionProblem rejects it before the command starts.
bool CommandContext::clientKeys(QString &keys) {
    QStringList numbers;
    if (options.isSet(QStringLiteral("clients"))) {
        const QString option = options.value(QStringLiteral("clients"));
        if (!parseClientNumbers(option, numbers)) {
            fail(QStringLiteral("--clients: ") + PayrollTexts::notClientNumbers(option));
            return false;
        }
    } else {
        const Result<QStringList> rows = readListedClients(session);
        if (!told(rows))
            return false;
        numbers = clientNumbers(*rows);
    }
    keys = clientKeyList(numbers);
    return true;
}

QString CommandContext::period() const {
    // Not checked here; optionProblem has already checked a given --period.
    return options.isSet(QStringLiteral("period")) ? options.value(QStringLiteral("period"))
                                                   : defaultPeriod(session.today());
}

// Stored values come first, and the options then override only those actually set. The environment
// password overrides the stored one. An empty password fails before LogonFlow runs, so nothing is
// sent. Every failure is told here and also returned, so callers test the result without telling
// it again.
Result<QString> CommandContext::logOn() {
    LogonValues values = session.storedLogon().read();
    const auto take = [this](const char *option, QString &value) {
        if (options.isSet(QLatin1String(option)))
            value = options.value(QLatin1String(option));
    };
    take("profile", values.profile);
    take("company", values.company);
    take("branch", values.branch);
    // Never from the command line, where other users of the machine can read it.
    if (qEnvironmentVariableIsSet("KWP_PASSWORD"))
        values.password = qEnvironmentVariable("KWP_PASSWORD");
    if (values.password.isEmpty()) {
        fail(KwpctlTexts::noPassword());
        return Failure{KwpctlTexts::noPassword()};
    }
    const Result<QString> loggedOn = LogonFlow(session).forCommand(values);
    if (!loggedOn)
        fail(loggedOn.failure().text, loggedOn.failure().details);
    return loggedOn;
}
