/*
 * Turns the configuration, from a command-line option or the INI file, into a PayrollSource and
 * opens it read-only through Qt SQL. payrollSourceFromIni reads SqlServerSettings, and
 * sqlServerConnectionString builds a DSN-less ODBC string with the fixed login. Values are escaped
 * with odbcValue, and bad or reserved keywords are refused. A refusal becomes the source's problem
 * text, which open() reports. PayrollConnection registers a Qt connection under a name derived
 * from its own address; open, database, isOpen and close all find it by that name.
 */
#include "core/PayrollDatabase.h"

#include "core/PayrollTexts.h"

#include <clocale>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QStandardPaths>

// Masks the value after PWD= or Password=, in any case, up to the next ";", keeping the keyword as
// written.
QString PayrollSource::describe() const {
    if (kind == Kind::Sqlite)
        return target;
    QString text = target;
    static const QRegularExpression password(QStringLiteral("(PWD|Password)=[^;]*"),
                                             QRegularExpression::CaseInsensitiveOption);
    return text.replace(password, QStringLiteral("\\1=***"));
}

// "a;b" becomes "{a;b}" and "x}y" becomes "{x}}y}"; a value needing no braces comes back
// unchanged.
QString odbcValue(const QString &value) {
    static const QRegularExpression needsBraces(QStringLiteral("[;{}]|^\\s|\\s$"));
    if (!value.contains(needsBraces))
        return value;
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QLatin1String("}}")) +
           QLatin1Char('}');
}

namespace {
// Keywords the program sets itself, or that would set the server or the login otherwise.
bool reservedKeyword(const QString &keyword) {
    static const QStringList reserved{QStringLiteral("DRIVER"),
                                      QStringLiteral("DSN"),
                                      QStringLiteral("FILEDSN"),
                                      QStringLiteral("SERVER"),
                                      QStringLiteral("UID"),
                                      QStringLiteral("PWD"),
                                      QStringLiteral("TRUSTED_CONNECTION"),
                                      QStringLiteral("AUTHENTICATION"),
                                      QStringLiteral("ENCRYPT"),
                                      QStringLiteral("TRUSTSERVERCERTIFICATE")};
    // Compared trimmed and upper-cased, so "uid" or " Server" is refused as well.
    return reserved.contains(keyword.trimmed().toUpper());
}

// ODBC keywords hold none of []{}(),;?*=!@ and no blank at either end.
bool validKeyword(const QString &keyword) {
    static const QRegularExpression invalid(QStringLiteral("[\\[\\]{}(),;?*=!@]|^\\s|\\s$"));
    return !keyword.isEmpty() && !keyword.contains(invalid);
}
} // namespace

// The driver name is always braced with "}" doubled. Encrypt and TrustServerCertificate are added
// only when set. Further attributes follow in their given order, and the first invalid or reserved
// keyword fails the whole string. Because ENCRYPT and TRUSTSERVERCERTIFICATE are reserved,
// attributes cannot repeat the two keys set above.
Result<QString> sqlServerConnectionString(const SqlServerSettings &settings) {
    QString text = QStringLiteral("Driver={%1};Server=%2;UID=%3;PWD=%4;")
                       .arg(QString(settings.driver).replace(QLatin1Char('}'), QLatin1String("}}")),
                            odbcValue(settings.dataSource), QLatin1String(payrollUser),
                            QLatin1String(payrollPassword));
    const auto append = [&text](const QString &keyword, const QString &value) {
        text += keyword + QLatin1Char('=') + odbcValue(value) + QLatin1Char(';');
    };
    if (!settings.encrypt.isEmpty())
        append(QStringLiteral("Encrypt"), settings.encrypt);
    if (!settings.trustServerCertificate.isEmpty())
        append(QStringLiteral("TrustServerCertificate"), settings.trustServerCertificate);
    for (const auto &[keyword, value] : settings.attributes) {
        if (!validKeyword(keyword))
            return Failure{PayrollTexts::notAnOdbcAttribute(keyword)};
        if (reservedKeyword(keyword))
            return Failure{PayrollTexts::attributeReserved(keyword)};
        append(keyword, value);
    }
    return text;
}

// The prefix is matched case-sensitively and its five characters are cut off. Any other text, even
// empty, is taken as an SQLite path.
PayrollSource payrollSourceFromOption(const QString &option) {
    if (option.startsWith(QLatin1String("odbc:")))
        return {PayrollSource::Kind::Odbc, option.mid(5)};
    return {PayrollSource::Kind::Sqlite, option};
}

// The user's file wins when it exists. Otherwise the machine's file is used if it exists, and an
// empty machine path always gives the user's path.
QString chooseIniPath(const QString &userIni, const QString &machineIni) {
    if (machineIni.isEmpty() || QFileInfo::exists(userIni) || !QFileInfo::exists(machineIni))
        return userIni;
    return machineIni;
}

QString payrollIniPath() {
    // KWP_INI is used as given, without checking that the file exists.
    const QString fromEnvironment = qEnvironmentVariable("KWP_INI");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef Q_OS_WIN
    const QString programData = qEnvironmentVariable("ProgramData");
    const QString machineIni =
        programData.isEmpty() ? QString()
                              : programData + QStringLiteral("/KORVEX/KWP-Import/kwp-import.ini");
#else
    const QString machineIni = QStringLiteral("/etc/kwp-import/kwp-import.ini");
#endif
    return chooseIniPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             QStringLiteral("/KORVEX/kwp-import.ini"),
                         machineIni);
}

namespace {
// A value as written: QSettings reads a value with a comma as a list.
QString iniText(const QSettings &ini, const QString &key, const QString &fallback = QString()) {
    // Joining the list with "," restores a value such as a connection option that QSettings split
    // at its commas.
    const QVariant value = ini.value(key, fallback);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}
} // namespace

// A nonempty SqliteFile returns at once and ignores every SQL Server key. A refused attribute
// gives an ODBC source with empty target and a problem naming the file.
PayrollSource payrollSourceFromIni(const QString &iniPath) {
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Payroll"));
    const QString sqliteFile = iniText(ini, QStringLiteral("SqliteFile"));
    if (!sqliteFile.isEmpty())
        return {PayrollSource::Kind::Sqlite, sqliteFile};
    SqlServerSettings settings;
    settings.dataSource = iniText(ini, QStringLiteral("DataSource"), QStringLiteral("localhost"));
    settings.driver =
        iniText(ini, QStringLiteral("Driver"), QStringLiteral("ODBC Driver 18 for SQL Server"));
    settings.encrypt = iniText(ini, QStringLiteral("Encrypt"));
    settings.trustServerCertificate = iniText(ini, QStringLiteral("TrustServerCertificate"));
    ini.endGroup();
    ini.beginGroup(QStringLiteral("PayrollDriver"));
    for (const QString &keyword : ini.childKeys())
        settings.attributes.append({keyword, iniText(ini, keyword)});

    const Result<QString> text = sqlServerConnectionString(settings);
    if (!text)
        return {PayrollSource::Kind::Odbc, QString(),
                QStringLiteral("[PayrollDriver] in %1: %2").arg(iniPath, text.failure().text)};
    return {PayrollSource::Kind::Odbc, *text, QString()};
}

// The object's address in hex makes the name unique among live objects; the destructor removes it
// before the address can be reused.
PayrollConnection::PayrollConnection()
    : name(QStringLiteral("adocon-%1").arg(quintptr(this), 0, 16)) {}

PayrollConnection::~PayrollConnection() {
    close();
}

// Closing first lets open() replace a previous connection. The configuration's problem is checked
// before anything is registered.
Result<void> PayrollConnection::open(const PayrollSource &source) {
    close();
    const auto failed = [&source](const QString &details) {
        return Failure{PayrollTexts::databaseNotOpened(source.describe()), details};
    };
    if (!source.problem.isEmpty())
        return failed(source.problem);
    const QString driver = source.kind == PayrollSource::Kind::Sqlite ? QStringLiteral("QSQLITE")
                                                                      : QStringLiteral("QODBC");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return failed(QStringLiteral("Qt SQL driver %1 not available").arg(driver));
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    db.setDatabaseName(source.target);
    if (source.kind == PayrollSource::Kind::Sqlite) {
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    } else {
        db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
        // ODBC drivers hand exact decimals over as text written under the C library's numeric
        // locale, which Qt sets from the environment: "3862,50" under German settings could no
        // longer be read as a number. The program's own formatting goes through QLocale.
        std::setlocale(LC_NUMERIC, "C");
    }
    // High precision keeps Qt from narrowing exact numeric values to double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QString error = db.lastError().text();
        // The local handle is released before removeDatabase, which expects no handle of the
        // connection to be in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return failed(error.isEmpty() ? source.describe() : error);
    }
    return {};
}

QSqlDatabase PayrollConnection::database() const {
    return QSqlDatabase::database(name, false);
}

// The registration is checked first, so a closed or never-opened connection answers false without
// looking the name up.
bool PayrollConnection::isOpen() const {
    return QSqlDatabase::contains(name) && database().isOpen();
}

// The inner scope destroys the local handle before removeDatabase, for the same reason as in
// open().
void PayrollConnection::close() {
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
