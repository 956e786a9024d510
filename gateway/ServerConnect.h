#pragma once

#include "common/Result.h"
#include "gateway/GatewaySettings.h"
#include "gateway/ServerProfile.h"

#include <QString>

struct LogonRecord;

// Opening and closing the way to a profile's server in a log-on record: the steps ErpServer's
// log-on takes. A failure's text and details are the connection's own (withDetails() joins them
// into one line).

// Opens a Caché control's connection from the record's ConnectionString and NamespaceName; it
// replaces the record's connection. A failure, with nothing touched, when ConnectionString is
// empty; when the control reports an error Connected is cleared. The caller sets Connected on
// success.
Result<void> CacheConnect(LogonRecord &logon, const GatewaySettings &settings);

// Obtains the MSM connection object for the profile's server and logs in; on success it replaces
// the record's connection and sets Connected. On failure an open earlier connection stays as it
// was.
Result<void> MsmConnect(LogonRecord &logon, const ServerProfile &profile,
                        const GatewaySettings &settings);

// CacheConnect or MsmConnect by the profile's kind, and Connected.
Result<void> ConnectServer(LogonRecord &logon, const ServerProfile &profile,
                           const GatewaySettings &settings);

// ReadServerProfile, then ConnectServer. The failure's text says in German why not, naming the
// profile's problem or why its server cannot be reached.
Result<void> ConnectByProfile(LogonRecord &logon, const GatewaySettings &settings,
                              const QString &profileName);

// Closes an open connection and clears Connected; does nothing when Connected is false.
void ServerDisconnect(LogonRecord &logon);
