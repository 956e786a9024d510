#include "gateway/MsmClient.h"

#include "gateway/GatewayTexts.h"
#include "gateway/RecordStream.h"

MsmClient::MsmClient(const ServerProfile &profile, const GatewaySettings &settings)
    : MsmClient(profile.host, profile.port, profile.nameSpace, settings) {
    m_security = lineSecurity(settings, profile.tls);
}

MsmClient::MsmClient(const QString &host, const QString &port, const QString &nameSpace,
                     const GatewaySettings &settings)
    : m_host(host)
    , m_port(port)
    , m_nameSpace(nameSpace)
    , m_settings(settings) {}

bool MsmClient::Login() {
    m_channel.close();
    if (!ServerCharset::byName(m_settings.charset))
        return m_channel.fail(LineChannel::UnknownCharset,
                              GatewayTexts::unknownCharset(m_settings.charset));
    if (m_host.isEmpty() || m_port.isEmpty())
        return m_channel.fail(LineChannel::BadServerText,
                              QStringLiteral("Im Serverprofil fehlt MSMHOST oder MSMPORT."));
    return m_channel.connectTo(m_host, m_port, m_settings, m_security) &&
           m_channel.greet('M', m_nameSpace);
}

bool MsmClient::Xecute(const QString &line, QString &written) {
    return m_channel.run(line, true, written);
}

void MsmClient::Logout() {
    m_channel.close();
}

ServerAnswer MsmClient::run(const QString &line) {
    QString written;
    const bool ok = Xecute(line, written);
    return answerOf(ok, written);
}

ServerAnswer MsmClient::logOn(const QString &company, const QString &branch,
                              const QString &password) {
    m_channel.takeResumeToken(); // the earlier log-on's token goes with it
    QString written;
    const bool ok = m_channel.logOn(company, branch, password, true, written);
    const ServerAnswer result = answerOf(ok, written);
    if (result.ok() && !result->section(QLatin1Char('`'), 0, 0).isEmpty())
        m_channel.registerResumeToken();
    return result;
}

std::unique_ptr<RecordStream> MsmClient::recordsInFlight(int window) {
    if (!m_channel.takesRecordsInFlight())
        return nullptr;
    return std::make_unique<FlightRecords>(
        m_channel, true, window, [this](bool ok, QString &text) { return answerOf(ok, text); },
        [this] { return reopen(); });
}

Result<std::unique_ptr<ErpConnection>> MsmClient::reopen() {
    const QByteArray token = m_channel.takeResumeToken();
    if (token.isEmpty())
        return Failure{GatewayTexts::noResumeToken()};
    auto fresh = std::make_unique<MsmClient>(m_host, m_port, m_nameSpace, m_settings);
    fresh->setSecurity(m_security);
    if (!fresh->Login())
        return Failure{fresh->errorText() + ' ' + fresh->errorDetails()};
    QString written;
    const bool resumed = fresh->m_channel.resume(token, true, written);
    const ServerAnswer logon = fresh->answerOf(resumed, written);
    if (logon.ok() && !logon->section(QLatin1Char('`'), 0, 0).isEmpty())
        return std::unique_ptr<ErpConnection>(std::move(fresh));
    if (logon.ok())
        return Failure{GatewayTexts::resumeTokenRefused()};
    return Failure{logon.failure().text + ' ' + logon.failure().details};
}

ServerAnswer MsmClient::answerOf(bool ok, QString &written) const {
    if (ok)
        return std::move(written);
    LineFailure failure;
    failure.mayHaveRun = m_channel.errorCode() == LineChannel::AnswerLost;
    // A log-on the service held back ran no line: its own reason, not that of a failed line.
    if (m_channel.errorCode() == LineChannel::LogonHeld) {
        failure.text = errorText();
        failure.details = errorDetails();
        return failure;
    }
    failure.text = GatewayTexts::invalidRequest();
    failure.details =
        errorDetails().isEmpty() ? errorText() : errorText() + QLatin1Char(' ') + errorDetails();
    return failure;
}
