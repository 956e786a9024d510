/*
 * Fills GatewaySettings from group [ErpServer] of an INI file, keeping defaults where a key is
 * missing and collecting a message for each unusable value. It also derives the usable line
 * length, checks a line against the character set and that length, and builds the ordered list of
 * profile folders. lineSecurity uses that folder list to find a CA file when the INI names none.
 * Every function except loadGatewaySettings leaves the settings it is given unchanged.
 */
#include "gateway/GatewaySettings.h"

#include "gateway/GatewayTexts.h"
#include "gateway/ServerCharset.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

// The settings are changed in place, and problems are returned rather than shown, so the caller
// decides how to report them.
QStringList loadGatewaySettings(const QString &iniPath, GatewaySettings &settings) {
    QStringList problems;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("ErpServer"));

    const QString directory = ini.value(QStringLiteral("ProfileDirectory")).toString();
    // An empty or missing value keeps the folder already set rather than clearing it.
    if (!directory.isEmpty())
        settings.profileDirectory = directory;

    if (ini.contains(QStringLiteral("Charset"))) {
        // The name is stored before it is checked, so an unknown one stays in the settings.
        settings.charset = ini.value(QStringLiteral("Charset")).toString();
        if (!ServerCharset::byName(settings.charset))
            problems << GatewayTexts::unknownCharsetInIni(settings.charset, iniPath);
    }

    const auto readTimeout = [&](const QString &key, int &target) {
        if (!ini.contains(key))
            return;
        bool ok = false;
        // A comma is accepted as the decimal sign: "2,5" is read as 2.5.
        const double seconds =
            ini.value(key).toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        // Accepted range is above 0 up to a day; 2.5 seconds becomes qRound(2500.0) = 2500 ms.
        if (ok && seconds > 0 && seconds <= 24 * 3600) {
            target = qRound(seconds * 1000);
            return;
        }
        // The message names the value that stays, in seconds: 30000 ms is shown as 30.
        problems << GatewayTexts::notSeconds(ini.value(key).toString(), key, iniPath,
                                             target / 1000.0);
    };
    readTimeout(QStringLiteral("ConnectTimeout"), settings.connectTimeoutMs);
    readTimeout(QStringLiteral("AnswerTimeout"), settings.answerTimeoutMs);

    // Relative file names resolve against the INI's folder. For an INI in /opt/app,
    // "certs/../ca.pem" becomes /opt/app/ca.pem after cleanPath.
    const QDir iniDirectory = QFileInfo(iniPath).absoluteDir();
    const auto readFile = [&](const QString &key, QString &target) {
        const QString file = ini.value(key).toString();
        // An empty or missing value keeps the file already set.
        if (!file.isEmpty())
            target = QDir::cleanPath(iniDirectory.absoluteFilePath(file));
    };
    readFile(QStringLiteral("CaFile"), settings.security.caFile);
    readFile(QStringLiteral("ClientCertificate"), settings.security.clientCertificate);
    readFile(QStringLiteral("ClientKey"), settings.security.clientKey);
    // A whole number within its range, or the default stays and the problem is told.
    const auto readNumber = [&](const QString &key, int low, int high, int &target,
                                const QString &expected, const QString &unit) {
        if (!ini.contains(key))
            return;
        bool ok = false;
        // Surrounding spaces are trimmed; a decimal such as "4096.5" fails toInt and is reported.
        const int number = ini.value(key).toString().trimmed().toInt(&ok);
        if (ok && number >= low && number <= high)
            target = number;
        else
            problems << GatewayTexts::valueOutOfRange(ini.value(key).toString(), key, iniPath,
                                                      expected, QString::number(target), unit);
    };
    // Below a few hundred bytes not even the opening record would fit.
    readNumber(QStringLiteral("MaxLineLength"), 256, 1048576, settings.maxLineLength,
               GatewayTexts::notALineLength(), QStringLiteral(" Bytes"));
    // 0 is inside the range here, unlike the line length's lower bound.
    readNumber(QStringLiteral("RecordsInFlight"), 0, 8192, settings.recordsInFlight,
               GatewayTexts::notAWindow(), QString());
    return problems;
}

int usableLineLength(const GatewaySettings &settings) {
    // "MSM-Persona des KWP-Zeilendienstes auf " and $ZVERSION in quotes, with room to spare.
    constexpr int personaReserve = 128;
    // With the default 8192 the usable length is 8064; the lowest accepted 256 leaves 128.
    return settings.maxLineLength - personaReserve;
}

QString lineProblem(const GatewaySettings &settings, const QString &line) {
    const std::optional<ServerCharset> charset = ServerCharset::byName(settings.charset);
    // An unknown character set fails every line, which is how the stored unknown name stops
    // sending.
    if (!charset)
        return GatewayTexts::unknownCharset(settings.charset);
    QByteArray bytes;
    QString error;
    // The encoder supplies the message for a character it cannot hold.
    if (!charset->encode(line, bytes, &error))
        return error;
    // The limit is compared in encoded bytes, not QString characters.
    if (bytes.size() > usableLineLength(settings))
        return GatewayTexts::lineTooLong(bytes.size(), usableLineLength(settings));
    return QString();
}

QString defaultMachineProfileDirectory() {
#ifdef Q_OS_WIN
    const QString programData = qEnvironmentVariable("ProgramData");
    // An empty result is skipped by profileDirectories, so a missing ProgramData adds no folder.
    return programData.isEmpty() ? QString()
                                 : programData + QStringLiteral("/KORVEX/KWP-Import/profiles");
#else
    return QStringLiteral("/etc/kwp-import/profiles");
#endif
}

namespace {
QString userProfileDirectory() {
#ifdef Q_OS_WIN
    // Beside the query file of a per-user installation, %LOCALAPPDATA%\KORVEX\KWP-Import.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/KORVEX/KWP-Import/profiles");
#else
    // On other platforms this is the generic configuration folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kwp-import/profiles");
#endif
}
} // namespace

QStringList profileDirectories(const GatewaySettings &settings) {
    QStringList folders;
    // Each folder is cleaned and put in native separators before the duplicate test, which ignores
    // case. The empty test is on the raw string.
    const auto add = [&folders](const QString &folder) {
        const QString native = QDir::toNativeSeparators(QDir::cleanPath(folder));
        if (!folder.isEmpty() && !folders.contains(native, Qt::CaseInsensitive))
            folders.append(native);
    };
    // Added first; where windir is unset the empty value adds nothing.
    add(qEnvironmentVariable("windir"));
    const QString override = qEnvironmentVariable("KWP_PROFILE_DIR");
    if (!override.isEmpty()) {
        // The early return leaves out the configured, user and machine folders.
        add(override);
        return folders;
    }
    // The user's own folder is used only when no folder is configured.
    add(settings.profileDirectory.isEmpty() ? userProfileDirectory() : settings.profileDirectory);
    add(settings.machineProfileDirectory);
    return folders;
}

LineSecurity lineSecurity(const GatewaySettings &settings, bool tls) {
    // The INI's files are copied, and only the TLS flag comes from the caller.
    LineSecurity security = settings.security;
    security.tls = tls;
    // A search is made only for TLS without a configured CaFile.
    if (!tls || !security.caFile.isEmpty())
        return security;
    // Folders are tried in profileDirectories order and the first ca.pem wins; if none exists,
    // caFile stays empty.
    for (const QString &folder : profileDirectories(settings)) {
        const QString caFile = QDir(folder).filePath(QStringLiteral("ca.pem"));
        if (QFileInfo::exists(caFile)) {
            security.caFile = caFile;
            break;
        }
    }
    return security;
}
