#pragma once

#include <QString>

// The ERP server a run went to, as its journal names it (serverName() of the log-on), and the
// test whether two runs went to the same one.

// "host:port" (the host in lower case) for either way of writing; empty for none.
QString serverAddress(const QString &server);

// Whether two journals' servers are the same: the same host (in any case) and port, in either
// way of writing, and the same namespace. A journal written before it named the namespace
// (empty) counts as any namespace of its server.
bool sameServer(const QString &server, const QString &nameSpace, const QString &otherServer,
                const QString &otherNamespace);
