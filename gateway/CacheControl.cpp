/*
 * Implements ErpConnection over a LineChannel speaking persona 'C'. setServer parses
 * "CN_IPTCP:host[port]" and connects; the namespace goes out with the greeting, either from
 * setNameSpace or just before the first line or log-on. Each call leaves its answer in p0_ and any
 * error on the channel, and answerOf turns the two into a ServerAnswer. A log-on that names a user
 * registers a resume token, which reopen spends to build a second control that feeds a
 * records-in-flight stream.
 */
#include "gateway/CacheControl.h"

#include "gateway/GatewayTexts.h"
#include "gateway/RecordStream.h"

CacheControl::CacheControl(const GatewaySettings &settings)
    : settings_(settings) {}

void CacheControl::setServer(const QString &server) {
    channel_.close();
    server_ = server;
    // Clears the channel's error state after closing, so an empty server disconnects with NoError.
    channel_.succeed();
    if (server.isEmpty())
        return;

    const QString prefix = QStringLiteral("CN_IPTCP:");
    // The last '[' starts the port: "CN_IPTCP:erp01[1972]" gives open 14, host mid(9, 5) "erp01"
    // and port mid(15, 4) "1972".
    const qsizetype open = server.lastIndexOf(QLatin1Char('['));
    if (!server.startsWith(prefix) || open < 0 || !server.endsWith(QLatin1Char(']'))) {
        channel_.fail(LineChannel::BadServerText, GatewayTexts::serverTextForm(server));
        return;
    }
    const QString host = server.mid(prefix.size(), open - prefix.size());
    const QString port = server.mid(open + 1, server.size() - open - 2);
    if (host.isEmpty() || port.isEmpty()) {
        channel_.fail(LineChannel::BadServerText, GatewayTexts::serverTextIncomplete(server));
        return;
    }
    channel_.connectTo(host, port, settings_, security_);
}

void CacheControl::setNameSpace(const QString &nameSpace) {
    nameSpace_ = nameSpace;
    if (channel_.isOpen()) {
        // Another namespace needs a fresh connection: the service fixes it at the greeting.
        setServer(server_);
    }
    if (channel_.awaitsGreeting())
        channel_.greet('C', nameSpace_);
}

void CacheControl::execute(const QString &line) {
    // A server property written without a namespace after it opens the one held.
    if (channel_.awaitsGreeting() && !channel_.greet('C', nameSpace_)) {
        // A failed greeting empties P0 so that the previous line's answer is not read as this
        // one's; errorCode() tells why.
        p0_.resize(0);
        return;
    }
    channel_.run(line, false, p0_);
}

ServerAnswer CacheControl::run(const QString &line) {
    execute(line);
    // A copy, because answerOf moves from its argument while P0() must still return the answer.
    QString p0 = p0_;
    return answerOf(p0);
}

ServerAnswer CacheControl::logOn(const QString &company, const QString &branch,
                                 const QString &password) {
    channel_.takeResumeToken(); // the earlier log-on's token goes with it
    if (!channel_.awaitsGreeting() || channel_.greet('C', nameSpace_))
        channel_.logOn(company, branch, password, false, p0_);
    else
        p0_.resize(0);
    QString p0 = p0_;
    const ServerAnswer result = answerOf(p0);
    // Only an answer whose first backquote piece names a user keeps a resume token; a failed or
    // rejected log-on leaves none, because the old one was taken above.
    if (result.ok() && !result->section(QLatin1Char('`'), 0, 0).isEmpty())
        channel_.registerResumeToken();
    return result;
}

std::unique_ptr<RecordStream> CacheControl::recordsInFlight(int window) {
    if (!channel_.takesRecordsInFlight())
        return nullptr;
    // The stream reads answers through answerOf and, through reopen, gets a second connection when
    // it needs one.
    return std::make_unique<FlightRecords>(
        channel_, false, window, [this](bool, QString &text) { return answerOf(text); },
        [this] { return reopen(); });
}

Result<std::unique_ptr<ErpConnection>> CacheControl::reopen() {
    const QByteArray token = channel_.takeResumeToken();
    // The token is taken out here, so a second reopen without a new log-on fails with
    // noResumeToken.
    if (token.isEmpty())
        return Failure{GatewayTexts::noResumeToken()};
    auto fresh = std::make_unique<CacheControl>(settings_);
    fresh->setSecurity(security_);
    fresh->setServer(server_);
    fresh->setNameSpace(nameSpace_);
    const bool resumed = fresh->channel_.resume(token, false, fresh->p0_);
    QString p0 = fresh->p0_;
    const ServerAnswer logon = fresh->answerOf(p0);
    // The resumed log-on must name a user, just as logOn requires before registering a token.
    if (resumed && logon.ok() && !logon->section(QLatin1Char('`'), 0, 0).isEmpty())
        return std::unique_ptr<ErpConnection>(std::move(fresh));
    if (logon.ok())
        return Failure{GatewayTexts::resumeTokenRefused()};
    return Failure{logon.failure().text + ' ' + logon.failure().details};
}

ServerAnswer CacheControl::answerOf(QString &text) const {
    if (errorCode() != LineChannel::NoError) {
        LineFailure failure;
        failure.text = errorText();
        failure.details = errorDetails();
        // Only a lost answer may have run on the server; every other channel error means the line
        // was not carried out.
        failure.mayHaveRun = errorCode() == LineChannel::AnswerLost;
        return failure;
    }
    return std::move(text);
}
