/*
 * Holds one session's way to the ERP server. Reading a profile fills the log-on record; connectTo
 * picks CacheConnect or MsmConnect by the profile's kind; lines and password checks go through the
 * record's connection. Every failed answer passes through told, which shows it and clears
 * Connected when the connection is gone. LogOn moves the current connection and server values
 * aside into a ServerWay, tries a new connection, then either closes the old one or puts it back.
 * ServerLogin drives this at start-up and falls back to the login dialog.
 */
#include "gateway/ErpGateway.h"

#include "gateway/CacheControl.h"
#include "gateway/GatewayTexts.h"
#include "gateway/GetPiece.h"
#include "gateway/LogonSettings.h"
#include "gateway/MsmClient.h"
#include "gateway/ServerProfile.h"

#include <utility>

ErpGateway::ErpGateway(UserMessages &messages, const GatewaySettings &settings)
    : settings(settings)
    , messages(messages) {}

bool ErpGateway::ReadServerProfile(const QString &profileName, QString *error) {
    // The profile itself is dropped; only the log-on record it filled is kept.
    return ::ReadServerProfile(logon, settings, profileName, error).has_value();
}

bool ErpGateway::CacheConnect() {
    if (logon.ConnectionString.isEmpty()) {
        m_connectError = QStringLiteral("Das Serverprofil nennt keinen Caché-Server.");
        return false;
    }
    // Writing the server property closes whatever connection was open before.
    if (logon.connection)
        logon.connection->close();
    auto control = std::make_unique<CacheControl>(settings);
    control->setSecurity(lineSecurity(settings, logon.ServerTls));
    control->setServer(logon.ConnectionString);
    control->setNameSpace(logon.NamespaceName);
    // Judged after both the server and the namespace were set, so a failed greeting counts as a
    // failed connection.
    const bool connected = control->errorCode() == LineChannel::NoError;
    if (!connected) {
        m_connectError = withDetails(control->errorText(), control->errorDetails());
        logon.Connected = false;
    }
    // A control that failed to connect also becomes the record's connection, with Connected
    // cleared.
    logon.connection = std::move(control);
    return connected;
}

bool ErpGateway::MsmConnect(const ServerProfile &profile) {
    auto connection = std::make_unique<MsmClient>(profile, settings);
    // Kept only once logged in, so that a failed attempt leaves an open connection usable.
    if (!connection->Login()) {
        m_connectError = withDetails(connection->errorText(), connection->errorDetails());
        return false;
    }
    if (logon.connection)
        logon.connection->close();
    logon.connection = std::move(connection);
    logon.Connected = true;
    return true;
}

void ErpGateway::ServerDisconnect() {
    // A connection whose Connected flag is already false is not closed here.
    if (!logon.Connected)
        return;
    if (logon.connection)
        logon.connection->close();
    logon.Connected = false;
}

QString ErpGateway::connectTo(const ServerProfile &profile) {
    if (profile.kind == ServerProfile::Kind::Msm)
        return MsmConnect(profile) ? QString() : m_connectError;
    if (!CacheConnect())
        return m_connectError;
    // CacheConnect leaves Connected to its caller; MsmConnect sets it itself.
    logon.Connected = true;
    return QString();
}

bool ErpGateway::ConnectByProfile(const QString &profileName, QString *error) {
    QString why; // names the file and what is wrong with it when it cannot be used
    if (const std::optional<ServerProfile> profile =
            ::ReadServerProfile(logon, settings, profileName, &why))
        why = connectTo(*profile);
    if (why.isEmpty())
        return true;
    if (error)
        *error = GatewayTexts::noConnection(why);
    return false;
}

ServerAnswer ErpGateway::ServerExecuteChecked(const QString &line) {
    ErpConnection *connection = logon.connection.get();
    // Without a connection, a default ServerAnswer goes to told, which fills in the not-connected
    // texts.
    return told(connection ? connection->run(line) : ServerAnswer(), connection);
}

ServerAnswer ErpGateway::told(ServerAnswer result, const ErpConnection *connection) {
    if (result.ok)
        return result;
    if (!connection) {
        result.error = GatewayTexts::invalidRequest();
        result.details = GatewayTexts::notConnected();
    }
    // A line that failed on a connection that is still open keeps Connected set.
    if (!connection || !connection->isOpen())
        logon.Connected = false;
    messages.tell(result.error, GatewayTexts::invalidRequestTitle(), result.details);
    return result;
}

QString ErpGateway::ServerExecute(const QString &line) {
    return ServerExecuteChecked(line).answer;
}

QString ErpGateway::CheckServerPassword(const QString &company, const QString &branch,
                                        const QString &password) {
    // No request is sent; the empty answer names no user, so logOnNewConnection reports Rejected.
    if (password.isEmpty())
        return QString();
    ErpConnection *connection = logon.connection.get();
    // logonNumber turns company and branch into the form the server's check takes.
    return told(connection ? connection->logOn(logonNumber(company), logonNumber(branch), password)
                           : ServerAnswer(),
                connection)
        .answer;
}

namespace {
// What a log-on attempt replaces: the way to the server and the profile's values that describe
// it. Kept aside while a new connection is checked, put back when the check fails.
struct ServerWay {
    ServerProfile::Kind ServerKind = ServerProfile::Kind::Msm;
    QString ConnectionString, NamespaceName;
    bool ServerTls = false;
    std::unique_ptr<ErpConnection> connection;
    bool Connected = false;

    // Both ways: from the log-on record aside, and back.
    template <typename From, typename To> static void move(From &from, To &to) {
        to.ServerKind = from.ServerKind;
        to.ConnectionString = from.ConnectionString;
        to.NamespaceName = from.NamespaceName;
        to.ServerTls = from.ServerTls;
        to.connection = std::move(from.connection);
        // exchange leaves the source's Connected false, so the record is never left claiming a
        // connection that was moved away.
        to.Connected = std::exchange(from.Connected, false);
    }
};
} // namespace

LogonResult ErpGateway::LogOn(const LogonValues &values) {
    // The session's connection stays in force until a new one is logged on.
    ServerWay previous;
    // From here on logon holds no connection and Connected is false, so the attempt below cannot
    // use or close the session's connection.
    ServerWay::move(logon, previous);
    LogonResult result = logOnNewConnection(values);
    if (result.outcome == LogonResult::Outcome::LoggedOn) {
        if (previous.connection)
            previous.connection->close();
        return result;
    }
    // The new connection may be open even though the log-on failed (BadValues, Rejected), so it is
    // closed before the old way returns.
    if (logon.connection)
        logon.connection->close();
    ServerWay::move(previous, logon);
    return result;
}

LogonResult ErpGateway::logOnNewConnection(const LogonValues &values) {
    LogonResult result;
    QString error;
    const std::optional<ServerProfile> profile =
        ::ReadServerProfile(logon, settings, values.profile, &error);
    if (!profile) {
        result.outcome = LogonResult::Outcome::NotReachable;
        result.message = error;
        result.profileProblem = true;
        return result;
    }
    if (const QString why = connectTo(*profile); !why.isEmpty()) {
        result.outcome = LogonResult::Outcome::NotReachable;
        result.message = GatewayTexts::serverNotReachable(values.profile);
        result.details = GatewayTexts::noConnection(why);
        return result;
    }
    // Checked only after the connection is made, so bad values still report a reachable server;
    // nothing reaches the server's check.
    const QString problem = logonValueProblem(values, settings.charset);
    if (!problem.isEmpty()) {
        result.outcome = LogonResult::Outcome::BadValues;
        result.message = problem;
        return result;
    }
    const QString answer = CheckServerPassword(values.company, values.branch, values.password);
    const QChar backQuote(u'`');
    // For an answer a`b`c`d the user id is a, the user name c and the fiscal year d; an empty
    // first piece keeps the default outcome Rejected.
    if (GetPiece(answer, backQuote, 1).isEmpty())
        return result;
    takeLogOn(values, answer);
    result.outcome = LogonResult::Outcome::LoggedOn;
    result.fiscalYear = GetPiece(answer, backQuote, 4);
    return result;
}

void ErpGateway::takeLogOn(const LogonValues &values, const QString &checkAnswer) {
    const QChar backQuote(u'`');
    logon.ProfileName = values.profile;
    logon.CompanyNo = values.company;
    logon.BranchNo = values.branch;
    logon.UserId = GetPiece(checkAnswer, backQuote, 1);
    logon.UserName = GetPiece(checkAnswer, backQuote, 3);
}

bool ErpGateway::ServerLogin(const QString &argumentText, const LogonSettings &stored,
                             const std::function<void(const LogonValues &boxes)> &showLoginDialog) {
    // Cleared so that the final test reflects only this attempt and the dialog.
    logon.UserId.clear();
    // From the command line the dialog's boxes stay empty; the stored values fill them.
    const bool fromCommandLine = !argumentText.isEmpty();
    const LogonValues values =
        fromCommandLine ? logonValuesFromCommandLine(argumentText) : stored.read();
    // From the command line the boxes stay empty, so the dialog does not show values the user
    // never entered.
    const LogonValues boxes = fromCommandLine ? LogonValues() : values;

    const LogonResult result = LogOn(values);
    switch (result.outcome) {
    case LogonResult::Outcome::NotReachable: {
        const QString advice = result.profileProblem
                                   ? QStringLiteral("\n\n") + GatewayTexts::profileAdvice()
                                   : QString();
        messages.tell(result.message + advice + QLatin1Char(' ') + GatewayTexts::programEnds(),
                      QString(), result.details);
        // An unreachable server ends the log-on without offering the dialog.
        return false;
    }
    case LogonResult::Outcome::BadValues:
        messages.tell(result.message);
        break;
    case LogonResult::Outcome::LoggedOn:
        // Warns only when a fiscal year was passed in and the server's differs from it.
        if (!values.passedFiscalYear.isEmpty() && values.passedFiscalYear != result.fiscalYear)
            messages.tell(GatewayTexts::fiscalYearDiffers(), GatewayTexts::fiscalYearTitle());
        break;
    case LogonResult::Outcome::Rejected:
        break;
    }
    // Reached after BadValues, Rejected or a log-on that named no user; the modal dialog may log
    // on, and UserId is read again afterwards.
    if (logon.UserId.isEmpty())
        showLoginDialog(boxes);
    return !logon.UserId.isEmpty();
}
