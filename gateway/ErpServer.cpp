/*
 * Keeps one log-on record, with its connection, and sends lines, export record streams and
 * run-record requests through it. Each failure is shown through the UserMessages before it is
 * returned. LogOn moves the current way to the server into a ServerWay, then reads the profile and
 * connects straight into logon_. It checks the values and the password, and either keeps the new
 * connection and closes the old one, or closes the new one and moves the old way back. Busy is a
 * guard that sets busy_ while it lives; moving it passes the duty of clearing the flag to the new
 * guard.
 */
#include "gateway/ErpServer.h"

#include "gateway/GatewayTexts.h"
#include "gateway/GetPiece.h"
#include "gateway/LineChannel.h"
#include "gateway/RecordStream.h"
#include "gateway/ServerConnect.h"
#include "gateway/ServerProfile.h"

#include <utility>

ErpServer::ErpServer(UserMessages &messages, const GatewaySettings &settings)
    : messages_(messages)
    , settings_(settings) {}

// Only ErpServer::busy() reaches this private constructor, so every guard is tied to a server that
// exists.
ErpServer::Busy::Busy(ErpServer &server)
    : server_(&server) {
    server.busy_ = true;
}

// The moved-from guard is left with a null server, so its destructor does nothing and only the
// last owner clears busy_.
ErpServer::Busy::Busy(Busy &&other) noexcept
    : server_(std::exchange(other.server_, nullptr)) {}

ErpServer::Busy::~Busy() {
    if (server_)
        server_->busy_ = false;
}

ServerAnswer ErpServer::ServerExecute(const QString &line) {
    ErpConnection *connection = logon_.connection.get();
    // Without a connection no line is sent and the answer is the not-connected failure, which goes
    // through the same telling as a failed run.
    ServerAnswer answer = connection ? connection->run(line) : notConnectedFailure();
    if (!answer.ok())
        tell(answer.failure());
    return answer;
}

void ErpServer::tell(const LineFailure &failure) {
    // Connected is cleared only when the connection is gone or no longer open; a refused line on a
    // live connection leaves the log-on counted as open.
    if (!logon_.connection || !logon_.connection->isOpen())
        logon_.Connected = false;
    messages_.tell(failure.text, GatewayTexts::invalidRequestTitle(), failure.details);
}

QString ErpServer::lineProblem(const QString &line) const {
    // The global qualifier selects the free function taking the settings, not this member of the
    // same name.
    return ::lineProblem(settings_, line);
}

std::unique_ptr<RecordStream> ErpServer::records() {
    ErpConnection *connection = logon_.connection.get();
    // A window of 0 skips the attempt. A null stream from the connection means its service cannot
    // take records in flight, and the code falls back to one at a time.
    if (connection && settings_.recordsInFlight > 0)
        if (std::unique_ptr<RecordStream> inFlight =
                connection->recordsInFlight(settings_.recordsInFlight))
            return inFlight;
    // LineByLine is also built when connection is null.
    return std::make_unique<LineByLine>(connection);
}

bool ErpServer::keepsRunRecord() {
    // No connection or no service channel counts as not keeping a record.
    LineChannel *channel = logon_.connection ? logon_.connection->serviceChannel() : nullptr;
    return channel && channel->keepsRunRecord();
}

Result<QString> ErpServer::askRuns(const QString &period, const QString &clients) {
    LineChannel *channel = logon_.connection ? logon_.connection->serviceChannel() : nullptr;
    QString answer;
    // Without a channel the failure carries the not-connected text and empty details; otherwise
    // the channel's own error text and details.
    if (!channel || !channel->askRuns(period, clients, answer))
        return Failure{channel ? channel->errorText() : GatewayTexts::notConnected(),
                       channel ? channel->errorDetails() : QString()};
    return answer;
}

Result<void> ErpServer::noteRun(const QStringList &fields) {
    LineChannel *channel = logon_.connection ? logon_.connection->serviceChannel() : nullptr;
    if (!channel || !channel->noteRun(fields))
        return Failure{channel ? channel->errorText() : GatewayTexts::notConnected(),
                       channel ? channel->errorDetails() : QString()};
    return {};
}

void ErpServer::ServerLogout() {
    ServerDisconnect(logon_);
}

void ErpServer::adopt(LogonRecord logon) {
    // The record in force is closed before it is overwritten, so its connection is not left open
    // once replaced.
    if (logon_.connection)
        logon_.connection->close();
    logon_ = std::move(logon);
}

LogonRecord ErpServer::release() {
    // The caller takes the record with its connection; a default-constructed record stays behind.
    return std::exchange(logon_, LogonRecord());
}

QString ErpServer::CheckServerPassword(const QString &company, const QString &branch,
                                       const QString &password) {
    // With an empty password no request is sent; the empty answer makes logOnNewConnection report
    // Reason::Rejected.
    if (password.isEmpty())
        return QString();
    ErpConnection *connection = logon_.connection.get();
    if (!connection) {
        tell(notConnectedFailure());
        return QString();
    }
    ServerAnswer answer = connection->logOn(logonNumber(company), logonNumber(branch), password);
    if (!answer.ok()) {
        tell(answer.failure());
        return QString();
    }
    // Moves the answer's text out instead of copying it.
    return std::move(answer).value();
}

namespace {
// What a log-on attempt replaces: the way to the server and the profile's values that describe
// it. Kept aside while a new connection is checked, put back when the check fails.
struct ServerWay {
    // These members share names with LogonRecord's, so the same template can move between the
    // record and this struct in either direction.
    ServerProfile::Kind ServerKind = ServerProfile::Kind::Msm;
    QString ConnectionString, NamespaceName;
    bool ServerTls = false;
    std::unique_ptr<ErpConnection> connection;
    bool Connected = false;

    // Both ways: from the log-on record aside, and back.
    template <typename From, typename To> static void move(From &from, To &to) {
        // The strings and kind are copied, the connection is moved and Connected is taken, leaving
        // the source without a connection and marked not connected.
        to.ServerKind = from.ServerKind;
        to.ConnectionString = from.ConnectionString;
        to.NamespaceName = from.NamespaceName;
        to.ServerTls = from.ServerTls;
        to.connection = std::move(from.connection);
        to.Connected = std::exchange(from.Connected, false);
    }
};
} // namespace

LogonResult ErpServer::LogOn(const LogonValues &values) {
    // The connection in force stays until a new one is logged on.
    ServerWay previous;
    // From here logon_ has no connection, so the new connection is made in a record that has no
    // other one open.
    ServerWay::move(logon_, previous);
    LogonResult result = logOnNewConnection(values);
    if (result.ok()) {
        // The old connection is closed here and destroyed with previous when the function returns.
        if (previous.connection)
            previous.connection->close();
        return result;
    }
    // On failure a connection that ConnectServer may already have opened is closed before the old
    // way is moved back, Connected included.
    if (logon_.connection)
        logon_.connection->close();
    ServerWay::move(previous, logon_);
    return result;
}

LogonResult ErpServer::logOnNewConnection(const LogonValues &values) {
    using Reason = LogonFailure::Reason;
    // Failures are built field by field; a LogonResult is evidently made both from such a failure
    // and, on success, from text.
    const auto failed = [](Reason reason, const QString &text, const QString &details = {}) {
        LogonFailure failure;
        failure.reason = reason;
        failure.text = text;
        failure.details = details;
        return failure;
    };
    const Result<ServerProfile> profile = ReadServerProfile(logon_, settings_, values.profile);
    // Only the failure text is passed on; an unusable profile has no details.
    if (!profile)
        return failed(Reason::ProfileUnusable, profile.failure().text);
    // The details join the connection failure's text and details under the "Keine Verbindung"
    // prefix, while the text names the profile.
    if (const Result<void> connected = ConnectServer(logon_, *profile, settings_); !connected)
        return failed(Reason::NotReachable, GatewayTexts::serverNotReachable(values.profile),
                      GatewayTexts::noConnection(
                          withDetails(connected.failure().text, connected.failure().details)));
    // The values are checked only after the connection exists and before anything is sent.
    if (const QString problem = logonValueProblem(values, settings_.charset); !problem.isEmpty())
        return failed(Reason::BadValues, problem);
    // CheckServerPassword has already told the user about a failed request; an empty answer then
    // means rejection.
    const QString answer = CheckServerPassword(values.company, values.branch, values.password);
    const QChar backQuote(u'`');
    // The answer is split at back quotes. An empty first piece, which takeLogOn stores as the user
    // id, means no user was named, so the failure text stays empty.
    if (GetPiece(answer, backQuote, 1).isEmpty())
        return failed(Reason::Rejected, QString());
    takeLogOn(values, answer);
    // The fourth piece of the answer is the log-on's result value.
    return GetPiece(answer, backQuote, 4);
}

// Only the second piece of the answer is left unused, and the password is not copied into the
// record.
void ErpServer::takeLogOn(const LogonValues &values, const QString &checkAnswer) {
    const QChar backQuote(u'`');
    logon_.ProfileName = values.profile;
    logon_.CompanyNo = values.company;
    logon_.BranchNo = values.branch;
    logon_.UserId = GetPiece(checkAnswer, backQuote, 1);
    logon_.UserName = GetPiece(checkAnswer, backQuote, 3);
}
