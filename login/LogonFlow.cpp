#include "login/LogonFlow.h"

#include "core/Session.h"
#include "login/LoginTexts.h"

using Reason = LogonFailure::Reason;

LogonFlow::LogonFlow(Session &session)
    : session_(session) {}

LogonFlow::Startup LogonFlow::ServerLogin(const QString &argumentText) {
    ErpServer &server = session_.server();
    UserMessages &messages = session_.messages();
    // From the command line the dialog's boxes stay empty; the stored values fill them.
    const bool fromCommandLine = !argumentText.isEmpty();
    const LogonValues values =
        fromCommandLine ? logonValuesFromCommandLine(argumentText) : session_.storedLogon().read();
    Startup startup{Startup::Next::AskUser, fromCommandLine ? LogonValues() : values};

    const LogonResult result = server.LogOn(values);
    if (result.ok()) {
        if (!values.passedFiscalYear.isEmpty() && values.passedFiscalYear != *result)
            messages.tell(LoginTexts::fiscalYearDiffers(), LoginTexts::fiscalYearTitle());
        startup.next = Startup::Next::Run;
        return startup;
    }
    const LogonFailure &failure = result.failure();
    switch (failure.reason) {
    case Reason::ProfileUnusable:
    case Reason::NotReachable: {
        const QString advice = failure.reason == Reason::ProfileUnusable
                                   ? QStringLiteral("\n\n") + LoginTexts::profileAdvice()
                                   : QString();
        messages.tell(failure.text + advice + QLatin1Char(' ') + LoginTexts::programEnds(),
                      QString(), failure.details);
        startup.next = Startup::Next::End;
        return startup;
    }
    case Reason::BadValues:
        messages.tell(failure.text);
        break;
    case Reason::Rejected:
        break;
    }
    return startup;
}

LogonFlow::DialogNext LogonFlow::fromDialog(const LogonValues &boxes) {
    UserMessages &messages = session_.messages();
    // The run sends its records on the connection in force; a new log-on would replace it
    // between two of them.
    if (session_.server().isBusy()) {
        messages.tell(LoginTexts::busyExporting());
        return DialogNext::Stay;
    }
    const LogonResult result = session_.server().LogOn(boxes);
    if (result.ok()) {
        // The log-on stands even when its values cannot be stored for the next start.
        if (const Result<void> stored = session_.storedLogon().write(boxes); !stored)
            messages.tell(stored.failure().text);
        return DialogNext::Hide;
    }
    const LogonFailure &failure = result.failure();
    switch (failure.reason) {
    case Reason::ProfileUnusable:
    case Reason::NotReachable:
        // The dialog stays as it is: the user may correct the server profile.
        messages.tell(failure.text, QString(), failure.details);
        return DialogNext::Stay;
    case Reason::BadValues:
        messages.tell(failure.text);
        return DialogNext::Stay;
    case Reason::Rejected:
        break;
    }
    return DialogNext::RetryPassword;
}

Result<QString> LogonFlow::forCommand(const LogonValues &values) {
    const LogonResult result = session_.server().LogOn(values);
    if (result.ok())
        return *result;
    const LogonFailure &failure = result.failure();
    if (failure.reason == Reason::Rejected)
        return Failure{LoginTexts::rejected(values.company, values.branch)};
    return Failure{failure.text, failure.details};
}
