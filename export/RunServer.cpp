/*
 * Brings the two ways a journal writes its server to one "host:port" form with a lower-case host,
 * and compares two runs' servers by that form and their namespaces.
 */
#include "export/RunServer.h"

#include <QRegularExpression>

QString serverAddress(const QString &server) {
    static const QRegularExpression control(QStringLiteral(R"(^CN_IPTCP:(.*)\[(\d+)\]$)"));
    const QString text = server.trimmed();
    if (text.isEmpty())
        return text;
    const QRegularExpressionMatch match = control.match(text);
    // "CN_IPTCP:Erp01[1972]" becomes "erp01:1972".
    if (match.hasMatch())
        return match.captured(1).toLower() + QLatin1Char(':') + match.captured(2);
    // Otherwise the last colon splits host from port: "Erp01:1972" becomes "erp01:1972".
    return text.section(QLatin1Char(':'), 0, -2).toLower() + QLatin1Char(':') +
           text.section(QLatin1Char(':'), -1);
}

bool sameServer(const QString &server, const QString &nameSpace, const QString &otherServer,
                const QString &otherNamespace) {
    if (serverAddress(server) != serverAddress(otherServer))
        return false;
    return nameSpace.isEmpty() || otherNamespace.isEmpty() || nameSpace == otherNamespace;
}
