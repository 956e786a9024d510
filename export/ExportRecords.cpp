#include "export/ExportRecords.h"

#include "core/Conversions.h"
#include "core/Decimal.h"
#include "core/PayrollDatabase.h"

#include <QDate>
#include <QDir>
#include <QStringList>

QString openingRecord(const QString &clientKeyList, const QString &period) {
    return clientKeyList + QStringLiteral("```") + period;
}

namespace {
const QString neededNumber = QStringLiteral("-1234,5");
const QString neededDate = QStringLiteral("01.03.2024");
} // namespace

RegionalProbe probeRegionalSettings(const QLocale &locale) {
    // What travels is what counts, so the probe goes through the records' own conversion.
    ValueConverter converter(locale);
    return {locale.name(), locale.language() == QLocale::German,
            converter.general(QVariant::fromValue(Decimal::fromText(QStringLiteral("-1234.5")))),
            converter.general(QDate(2024, 3, 1)), locale.dateFormat(QLocale::ShortFormat)};
}

QString regionalSettingsProblem(const RegionalProbe &probe) {
    const bool numberWrong = probe.number != neededNumber;
    const bool dateWrong = probe.date != neededDate;
    if (!numberWrong && !dateWrong)
        return QString();
    QStringList found, needed, change;
    if (numberWrong) {
        found << QStringLiteral("Zahlen als \u201E%1\u201C").arg(probe.number);
        needed << QStringLiteral("Zahlen mit Dezimalkomma (\u201E%1\u201C)").arg(neededNumber);
        change << QStringLiteral("das Dezimaltrennzeichen \u201E,\u201C");
    }
    if (dateWrong) {
        found << QStringLiteral("Datumsangaben als \u201E%1\u201C (kurzes Datumsformat "
                                "\u201E%2\u201C)")
                     .arg(probe.date, probe.dateFormat);
        needed << QStringLiteral("Datumsangaben mit zweistelligem Tag und Monat und "
                                 "vierstelligem Jahr (\u201E%1\u201C)")
                      .arg(neededDate);
        change << QStringLiteral("das kurze Datumsformat \u201Edd.MM.yyyy\u201C");
    }
    const QString and_ = QStringLiteral(" und ");
    // A German workstation needs only the format that differs, not another language.
    const QString settings =
        probe.german
            ? QStringLiteral("in den Regionaleinstellungen %1 wählen").arg(change.join(and_))
            : QStringLiteral("die Regionaleinstellungen auf Deutsch (Deutschland oder "
                             "Österreich) stellen");
    return QStringLiteral("Mit den Regionaleinstellungen dieses Arbeitsplatzes (%1) würden %2 "
                          "gesendet; der ERP-Server braucht %3. Bitte %4 oder in der "
                          "Einstellungsdatei \u201E%5\u201C unter [Regional] die Zeile "
                          "Locale=de_DE eintragen. Beides gilt erst nach einem Neustart des "
                          "Programms.")
        .arg(probe.localeName, found.join(and_), needed.join(and_), settings,
             QDir::toNativeSeparators(payrollIniPath()));
}

QString regionalSettingsProblem(const QLocale &locale) {
    return regionalSettingsProblem(probeRegionalSettings(locale));
}
