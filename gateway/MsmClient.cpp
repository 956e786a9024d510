/*
 * Implements the Msm kind of ErpConnection on one LineChannel. Login opens the channel and greets
 * it with persona 'M' and the namespace. Xecute and run send a line and capture what it writes,
 * and answerOf turns the channel's outcome into a ServerAnswer. logOn registers a resume token
 * after a log-on whose answer has a non-empty first piece. reopen spends that token to build a
 * second client for the same server, which the FlightRecords from recordsInFlight uses to ask a
 * run's progress.
 */
#include "gateway/MsmClient.h"

#include "gateway/GatewayTexts.h"
#include "gateway/RecordStream.h"

MsmClient::MsmClient(const ServerProfile &profile, const GatewaySettings &settings)
    : MsmClient(profile.host, profile.port, profile.nameSpace, settings) {
    // The delegated constructor leaves security_ at its default; only this constructor sets it
    // from the profile's tls flag and the settings' files.
    security_ = lineSecurity(settings, profile.tls);
}

MsmClient::MsmClient(const QString &host, const QString &port, const QString &nameSpace,
                     const GatewaySettings &settings)
    : host_(host)
    , port_(port)
    , nameSpace_(nameSpace)
    , settings_(settings) {}

bool MsmClient::Login() {
    // Closing first makes a repeated Login start over on a fresh channel.
    channel_.close();
    // The charset and the profile's host and port are checked before any network traffic.
    if (!ServerCharset::byName(settings_.charset))
        return channel_.fail(LineChannel::UnknownCharset,
                             GatewayTexts::unknownCharset(settings_.charset));
    if (host_.isEmpty() || port_.isEmpty())
        return channel_.fail(LineChannel::BadServerText, GatewayTexts::msmProfileIncomplete());
    // greet runs only after connectTo succeeded, because of the short-circuit.
    return channel_.connectTo(host_, port_, settings_, security_) &&
           channel_.greet('M', nameSpace_);
}

bool MsmClient::Xecute(const QString &line, QString &written) {
    return channel_.run(line, true, written);
}

void MsmClient::Logout() {
    channel_.close();
}

ServerAnswer MsmClient::run(const QString &line) {
    QString written;
    const bool ok = Xecute(line, written);
    return answerOf(ok, written);
}

ServerAnswer MsmClient::logOn(const QString &company, const QString &branch,
                              const QString &password) {
    // Taking the token discards it, so a failed new log-on cannot leave the previous log-on's
    // token for reopen to use.
    channel_.takeResumeToken(); // the earlier log-on's token goes with it
    QString written;
    const bool ok = channel_.logOn(company, branch, password, true, written);
    const ServerAnswer result = answerOf(ok, written);
    // This is the same test reopen uses to accept a resumed log-on: for example "abc`x" registers
    // a token, and "`x" does not.
    if (result.ok() && !result->section(QLatin1Char('`'), 0, 0).isEmpty())
        channel_.registerResumeToken();
    return result;
}

std::unique_ptr<RecordStream> MsmClient::recordsInFlight(int window) {
    // The null result matches the ErpConnection default, which never streams in flight.
    if (!channel_.takesRecordsInFlight())
        return nullptr;
    // capture is true, so each answer is what the line wrote. The lambdas hold this, so the stream
    // must not outlive the client.
    return std::make_unique<FlightRecords>(
        channel_, true, window, [this](bool ok, QString &text) { return answerOf(ok, text); },
        [this] { return reopen(); });
}

Result<std::unique_ptr<ErpConnection>> MsmClient::reopen() {
    // The token is gone even if the reconnect below fails, so a second attempt fails with
    // noResumeToken.
    const QByteArray token = channel_.takeResumeToken();
    if (token.isEmpty())
        return Failure{GatewayTexts::noResumeToken()};
    auto fresh = std::make_unique<MsmClient>(host_, port_, nameSpace_, settings_);
    // The four-argument constructor sets no security, so the TLS setup is copied here.
    fresh->setSecurity(security_);
    if (!fresh->Login())
        return Failure{fresh->errorText() + ' ' + fresh->errorDetails()};
    QString written;
    const bool resumed = fresh->channel_.resume(token, true, written);
    const ServerAnswer logon = fresh->answerOf(resumed, written);
    // A resumed log-on that succeeds with an empty first piece counts as a refused token, not as a
    // line failure.
    if (logon.ok() && !logon->section(QLatin1Char('`'), 0, 0).isEmpty())
        return std::unique_ptr<ErpConnection>(std::move(fresh));
    if (logon.ok())
        return Failure{GatewayTexts::resumeTokenRefused()};
    return Failure{logon.failure().text + ' ' + logon.failure().details};
}

// Only AnswerLost sets mayHaveRun. LogonHeld keeps the channel's own text and details. Every other
// error becomes invalidRequest, with the channel's text alone or text and details joined by a
// space.
ServerAnswer MsmClient::answerOf(bool ok, QString &written) const {
    if (ok)
        return std::move(written);
    LineFailure failure;
    failure.mayHaveRun = channel_.errorCode() == LineChannel::AnswerLost;
    // A log-on the service held back ran no line: its own reason, not that of a failed line.
    if (channel_.errorCode() == LineChannel::LogonHeld) {
        failure.text = errorText();
        failure.details = errorDetails();
        return failure;
    }
    failure.text = GatewayTexts::invalidRequest();
    failure.details =
        errorDetails().isEmpty() ? errorText() : errorText() + QLatin1Char(' ') + errorDetails();
    return failure;
}
