/*
 * Connects and disconnects the server of a LogonRecord. ConnectByProfile reads the profile into
 * the record and dispatches on its kind through ConnectServer. The Cache path stores its new
 * control at once, even when the control reports an error; the Msm path stores its client only
 * after Login succeeded. Connected is set by MsmConnect itself, or by ConnectServer for the Cache
 * kind.
 */
#include "gateway/ServerConnect.h"

#include "common/UserMessages.h"
#include "gateway/CacheControl.h"
#include "gateway/GatewayTexts.h"
#include "gateway/LogonRecord.h"
#include "gateway/MsmClient.h"

Result<void> CacheConnect(LogonRecord &logon, const GatewaySettings &settings) {
    if (logon.ConnectionString.isEmpty())
        return Failure{GatewayTexts::noCacheServer()};
    // Writing the server property closes whatever connection was open before.
    if (logon.connection)
        logon.connection->close();
    auto control = std::make_unique<CacheControl>(settings);
    control->setSecurity(lineSecurity(settings, logon.ServerTls));
    control->setServer(logon.ConnectionString);
    control->setNameSpace(logon.NamespaceName);
    Result<void> connected;
    // An error reported after the server and namespace were set means no connection. The control
    // is stored anyway, with Connected cleared; on success Connected is left for the caller.
    if (control->errorCode() != LineChannel::NoError) {
        connected = Failure{control->errorText(), control->errorDetails()};
        logon.Connected = false;
    }
    logon.connection = std::move(control);
    return connected;
}

Result<void> MsmConnect(LogonRecord &logon, const ServerProfile &profile,
                        const GatewaySettings &settings) {
    // The client takes the profile's host, port, namespace and TLS flag.
    auto connection = std::make_unique<MsmClient>(profile, settings);
    // Kept only once logged in, so that a failed attempt leaves an open connection usable.
    if (!connection->Login())
        return Failure{connection->errorText(), connection->errorDetails()};
    if (logon.connection)
        logon.connection->close();
    logon.connection = std::move(connection);
    logon.Connected = true;
    return {};
}

Result<void> ConnectServer(LogonRecord &logon, const ServerProfile &profile,
                           const GatewaySettings &settings) {
    if (profile.kind == ServerProfile::Kind::Msm)
        return MsmConnect(logon, profile, settings);
    Result<void> connected = CacheConnect(logon, settings);
    // Only this path sets Connected for the Cache kind; calling CacheConnect directly leaves it
    // unchanged.
    if (connected)
        logon.Connected = true;
    return connected;
}

Result<void> ConnectByProfile(LogonRecord &logon, const GatewaySettings &settings,
                              const QString &profileName) {
    // The profile's failure names the file and what is wrong with it.
    const Result<ServerProfile> profile = ReadServerProfile(logon, settings, profileName);
    // The profile's own failure text is wrapped in the noConnection sentence.
    if (!profile)
        return Failure{GatewayTexts::noConnection(profile.failure().text)};
    const Result<void> connected = ConnectServer(logon, *profile, settings);
    if (connected)
        return {};
    // withDetails joins the connection's text and details into the one sentence.
    return Failure{GatewayTexts::noConnection(
        withDetails(connected.failure().text, connected.failure().details))};
}

void ServerDisconnect(LogonRecord &logon) {
    // A connection stored while Connected is false, as CacheConnect leaves it after an error, is
    // not closed here.
    if (!logon.Connected)
        return;
    if (logon.connection)
        logon.connection->close();
    logon.Connected = false;
}
