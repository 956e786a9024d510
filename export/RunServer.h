#pragma once

#include <QString>

struct LogonRecord;

// The ERP server a run goes to, as its journal names it, and the test whether two runs went to
// the same one.

// "host:port" of the line service: the MSM connection's server, or the Caché control's
// "CN_IPTCP:host[port]" as the profile gives it.
QString serverName(const LogonRecord &logon);
// The namespace the connection serves.
QString serverNamespace(const LogonRecord &logon);

// "host:port" (the host in lower case) for either way of writing; empty for none.
QString serverAddress(const QString &server);

// Whether two journals' servers are the same: the same host (in any case) and port, in either
// way of writing, and the same namespace. A journal written before it named the namespace
// (empty) counts as any namespace of its server.
bool sameServer(const QString &server, const QString &nameSpace, const QString &otherServer,
                const QString &otherNamespace);
