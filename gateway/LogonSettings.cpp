/*
 * Reads and writes the stored log-on values in one settings store: the INI file given to the
 * constructor, or else the per-user default store that open() picks for the platform. read() and
 * write() each open a fresh QSettings, work in the "Login" group and pass the password through
 * ScramblePassword in both directions. When the store is a file, write() creates it with
 * owner-only rights before storing anything, sets those rights again after the sync, and reports
 * failure by the store's status.
 */
#include "gateway/LogonSettings.h"

#include "gateway/GatewayTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {
const QString section = QStringLiteral("Login");

// A non-empty file always wins. Otherwise Windows uses the native per-user store, and other
// platforms use an INI file under the writable generic configuration folder.
std::unique_ptr<QSettings> open(const QString &file) {
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\MSM Login"),
        QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/KORVEX/MSM Login.ini"),
        QSettings::IniFormat);
#endif
}

// The file holds the password merely scrambled: only its owner may read it. It is created
// with those rights before anything is written to it.
bool restrictToOwner(const QString &path) {
    // An empty path has no file whose rights could be set, so it counts as done.
    if (path.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Only a missing file is created, empty. An existing file keeps its content. If the file
    // cannot be created, write() fails before anything is stored.
    if (!file.exists() && !file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    // The result is that of setPermissions, so a file system that refuses the rights makes write()
    // fail.
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

LogonSettings::LogonSettings(const QString &file)
    : file_(file) {}

LogonValues LogonSettings::read() const {
    const std::unique_ptr<QSettings> store = open(file_);
    store->beginGroup(section);
    LogonValues values;
    // Each default applies on its own when its key is absent.
    values.profile = store->value(QStringLiteral("Server"), QStringLiteral("Bravenoor")).toString();
    values.company = store->value(QStringLiteral("Firma"), QStringLiteral("1")).toString();
    values.branch = store->value(QStringLiteral("Filiale"), QStringLiteral("0")).toString();
    values.password = ScramblePassword(store->value(QStringLiteral("Passwort")).toString());
    return values;
}

Result<void> LogonSettings::write(const LogonValues &values) const {
    const std::unique_ptr<QSettings> store = open(file_);
    // IniFormat means a file, either the explicit one or the default outside Windows. The native
    // store has no file rights to set.
    const bool isFile = store->format() == QSettings::IniFormat;
    const auto failed = [&store]() -> Result<void> {
        return Failure{GatewayTexts::logonNotStored(store->fileName())};
    };
    if (isFile && !restrictToOwner(store->fileName()))
        return failed();
    store->beginGroup(section);
    store->setValue(QStringLiteral("Server"), values.profile);
    store->setValue(QStringLiteral("Firma"), values.company);
    store->setValue(QStringLiteral("Filiale"), values.branch);
    store->setValue(QStringLiteral("Passwort"), ScramblePassword(values.password));
    store->endGroup();
    // The sync flushes now, so status() below reflects a failed write before the store is
    // destroyed.
    store->sync();
    if (isFile)
        restrictToOwner(store->fileName());
    if (store->status() != QSettings::NoError)
        return failed();
    return {};
}
