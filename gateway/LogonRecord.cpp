/*
 * Names a log-on's server and namespace: an MsmClient connection supplies its own host:port and
 * namespace, and any other connection falls back to the strings stored in the record.
 */
#include "gateway/LogonRecord.h"

#include "gateway/MsmClient.h"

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
