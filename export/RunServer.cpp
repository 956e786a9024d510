#include "export/RunServer.h"

#include "gateway/LogonRecord.h"
#include "gateway/MsmClient.h"

#include <QRegularExpression>

namespace {
// "CN_IPTCP:host[port]" and "host:port" both as "host:port", the host in lower case.
QString hostAndPort(const QString &server) {
    static const QRegularExpression control(QStringLiteral(R"(^CN_IPTCP:(.*)\[(\d+)\]$)"));
    const QRegularExpressionMatch match = control.match(server.trimmed());
    QString host = match.hasMatch() ? match.captured(1) : server.trimmed().section(':', 0, -2);
    const QString port = match.hasMatch() ? match.captured(2) : server.trimmed().section(':', -1);
    return host.toLower() + QLatin1Char(':') + port;
}
} // namespace

QString serverName(const LogonRecord &logon) {
    if (const auto *msm = dynamic_cast<const MsmClient *>(logon.connection.get()))
        return msm->host() + QLatin1Char(':') + msm->port();
    return logon.ConnectionString;
}

QString serverNamespace(const LogonRecord &logon) {
    if (const auto *msm = dynamic_cast<const MsmClient *>(logon.connection.get()))
        return msm->nameSpace();
    return logon.NamespaceName;
}

bool sameServer(const QString &server, const QString &nameSpace, const QString &otherServer,
                const QString &otherNamespace) {
    if (hostAndPort(server) != hostAndPort(otherServer))
        return false;
    return nameSpace.isEmpty() || otherNamespace.isEmpty() || nameSpace == otherNamespace;
}
