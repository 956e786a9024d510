/*
 * Finds, checks, writes and reads ".mco" server profiles in the folders that profileDirectories
 * gives. Writing validates through profileTargetProblem and goes through QSaveFile with CRLF line
 * ends. Reading decodes the workstation text, strips all spaces and collects the KEY=value lines
 * of both kinds at once. It then keeps the set of the kind the file names: the Cache kind when a
 * "[CACHE]" line appears, otherwise Msm. ReadServerProfile also fills the log-on record's server
 * fields, which CacheConnect reads afterwards.
 */
#include "gateway/ServerProfile.h"

#include "gateway/GatewaySettings.h"
#include "gateway/GatewayTexts.h"
#include "gateway/GetPiece.h"
#include "gateway/LogonRecord.h"
#include "gateway/ServerCharset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// Shown in messages and by kwpctl: in the platform's own spelling (C:\Windows\X.mco).
QString profileFile(const QString &folder, const QString &profileName) {
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + profileName +
                                    QStringLiteral(".mco"));
}
} // namespace

QString profilePath(const GatewaySettings &settings, const QString &profileName) {
    // New profiles go to the first folder. With no folders, value(0) is empty and the path becomes
    // just the separator and the file name.
    return profileFile(profileDirectories(settings).value(0), profileName);
}

QString findProfile(const GatewaySettings &settings, const QString &profileName) {
    // The first folder holding the file wins; the result is empty when none does.
    for (const QString &folder : profileDirectories(settings)) {
        const QString path = profileFile(folder, profileName);
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

QString serverKindText(ServerProfile::Kind kind) {
    return kind == ServerProfile::Kind::Cache ? QStringLiteral("cache") : QStringLiteral("msm");
}

QByteArray serverProfileText(const ServerProfile &target) {
    const QString text =
        target.kind == ServerProfile::Kind::Cache
            ? QStringLiteral("[CACHE]\r\nSERVERCACHE=%1\r\nPORTCACHE=%2\r\nNAMESPACE=%3\r\n")
            : QStringLiteral("MSMHOST=%1\r\nMSMPORT=%2\r\nMSMNAMESPACE=%3\r\n");
    // The TLS line is added only when it is set. For example host "a", port "1972" and namespace
    // "X" of the Msm kind give "MSMHOST=a\r\nMSMPORT=1972\r\nMSMNAMESPACE=X\r\n".
    return (text.arg(target.host, target.port, target.nameSpace) +
            (target.tls ? QStringLiteral("TLS=1\r\n") : QString()))
        .toUtf8();
}

namespace {
// Letters and digits (ASCII only when asked) and the extra characters, at least one.
bool madeOf(const QString &text, const QString &extra, bool asciiOnly) {
    // Each value must be 1 to 255 characters long.
    if (text.isEmpty() || text.size() > 255)
        return false;
    for (const QChar c : text) {
        const bool letterOrDigit =
            asciiOnly ? (c.unicode() < 128 && c.isLetterOrNumber()) : c.isLetterOrNumber();
        if (!letterOrDigit && !extra.contains(c))
            return false;
    }
    return true;
}
} // namespace

QString profileTargetProblem(const ServerProfile &target) {
    bool ok = false;
    const int port = target.port.toInt(&ok);
    // The madeOf check refuses "+80" or " 80", which toInt alone would accept. "0" and "65536"
    // fail the range check.
    if (!madeOf(target.port, QString(), true) || !ok || port < 1 || port > 65535)
        return GatewayTexts::badProfilePort(target.port);
    if (!madeOf(target.host, QStringLiteral(".-_:"), true))
        return GatewayTexts::badProfileHost(target.host);
    if (!madeOf(target.nameSpace, QStringLiteral("%-_"), false))
        return GatewayTexts::badProfileNamespace(target.nameSpace);
    return QString();
}

QString profileNameProblem(const QString &profileName) {
    // A leading dot is refused even though dots are otherwise allowed.
    if (!madeOf(profileName, QStringLiteral(".-_"), true) ||
        profileName.startsWith(QLatin1Char('.')))
        return GatewayTexts::badProfileName(profileName);
    return QString();
}

Result<void> writeServerProfile(const QString &path, const ServerProfile &target) {
    if (const QString problem = profileTargetProblem(target); !problem.isEmpty())
        return Failure{problem};
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing profile as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(serverProfileText(target)) >= 0 &&
        file.commit())
        return {};
    return Failure{GatewayTexts::profileNotWritten(path, file.errorString())};
}

bool readProfileLines(const QString &path, QStringList &lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = decodeWindowsText(file.readAll());
    // A read error that readAll does not report by its result is caught here.
    if (file.error() != QFileDevice::NoError)
        return false;
    lines.clear();
    // An empty file yields no lines but still counts as read.
    if (text.isEmpty())
        return true;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Every space is removed, not only those at the ends, so "MSMHOST = a b" becomes
        // "MSMHOST=ab".
        lines.append(line.toString().remove(u' '));
    }
    // For example "A\r\nB\r\n" splits into "A", "B" and an empty piece, and that empty piece is
    // dropped.
    if (text.endsWith(u'\n'))
        lines.removeLast(); // the line end of the last line opens no line of its own
    return true;
}

Result<ServerProfile> ReadServerProfile(LogonRecord &record, const GatewaySettings &settings,
                                        const QString &profileName) {
    // The defaults are set anew at every reading, even one that fails.
    record.ServerKind = ServerProfile::Kind::Msm;
    record.NamespaceName = QStringLiteral("KORVEX");
    record.ServerTls = false;
    ServerProfile cache, msm;
    msm.kind = ServerProfile::Kind::Msm;
    // Both kinds start with this port when the file gives none.
    cache.port = msm.port = QStringLiteral("1972");
    ServerProfile::Kind kind = record.ServerKind;
    bool tls = false;

    if (profileName.isEmpty())
        return Failure{GatewayTexts::noProfileName()};
    const QString path = findProfile(settings, profileName);
    if (path.isEmpty())
        return Failure{GatewayTexts::profileNotFound(profileName, profileDirectories(settings))};
    QStringList lines;
    if (!readProfileLines(path, lines))
        return Failure{GatewayTexts::profileNotRead(profileName, path)};
    for (const QString &line : lines) {
        // A "[CACHE]" line anywhere switches the kind. Keys of both kinds are collected whatever
        // their position, and a later line overrides an earlier one with the same key.
        if (line == QLatin1String("[CACHE]"))
            kind = ServerProfile::Kind::Cache;
        const QString key = GetPiece(line, QLatin1Char('='), 1);
        const QString value = GetPiece(line, QLatin1Char('='), 2);
        if (key == QLatin1String("NAMESPACE"))
            cache.nameSpace = value;
        else if (key == QLatin1String("PORTCACHE"))
            cache.port = value;
        else if (key == QLatin1String("SERVERCACHE"))
            cache.host = value;
        else if (key == QLatin1String("MSMHOST"))
            msm.host = value;
        else if (key == QLatin1String("MSMPORT"))
            msm.port = value;
        else if (key == QLatin1String("MSMNAMESPACE"))
            msm.nameSpace = value;
        else if (key == QLatin1String("TLS"))
            tls = value == QLatin1String("1");
    }
    ServerProfile &server = kind == ServerProfile::Kind::Cache ? cache : msm;
    server.tls = tls;
    // Without the host of its kind the profile names no server at all.
    if (server.host.isEmpty())
        return Failure{GatewayTexts::profileKeyMissing(profileName, path,
                                                       kind == ServerProfile::Kind::Cache
                                                           ? QStringLiteral("SERVERCACHE")
                                                           : QStringLiteral("MSMHOST"))};

    // The record's kind, namespace and TLS flag change only after the host check has passed.
    record.ServerKind = kind;
    record.NamespaceName = cache.nameSpace;
    record.ServerTls = tls;
    // ConnectionString is set only for the Cache kind, for example "CN_IPTCP:host[1972]"; for Msm
    // it keeps its earlier value.
    if (kind == ServerProfile::Kind::Cache)
        record.ConnectionString = QStringLiteral("CN_IPTCP:") + cache.host + QLatin1Char('[') +
                                  cache.port + QLatin1Char(']');
    return server;
}
