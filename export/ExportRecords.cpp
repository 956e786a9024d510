/*
 * Builds the opening record and checks whether the workstation's regional settings write numbers
 * and dates as the ERP server reads them. probeRegionalSettings formats a fixed number and date
 * through the records' own ValueConverter. regionalSettingsProblem compares the results with the
 * needed texts and builds a German explanation, which is empty when both match.
 */
#include "export/ExportRecords.h"

#include "export/ExportTexts.h"

#include "core/Conversions.h"
#include "core/Decimal.h"
#include "core/PayrollDatabase.h"

#include <QDate>
#include <QDir>
#include <QStringList>

// For the key list "3, 999", the record is "3, 999```" followed by the period text.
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
    // The number enters as a Decimal parsed from text, so the probe formats an exact value, not a
    // binary double.
    return {locale.name(), locale.language() == QLocale::German,
            converter.general(QVariant::fromValue(Decimal::fromText(QStringLiteral("-1234.5")))),
            converter.general(QDate(2024, 3, 1)), locale.dateFormat(QLocale::ShortFormat)};
}

// Number and date are checked separately. With only one of them wrong, each list holds one entry
// and the join adds no conjunction.
QString regionalSettingsProblem(const RegionalProbe &probe) {
    const bool numberWrong = probe.number != neededNumber;
    const bool dateWrong = probe.date != neededDate;
    if (!numberWrong && !dateWrong)
        return QString();
    QStringList found, needed, change;
    if (numberWrong) {
        found << ExportTexts::numbersFound(probe.number);
        needed << ExportTexts::numbersNeeded(neededNumber);
        change << ExportTexts::numbersChange();
    }
    if (dateWrong) {
        found << ExportTexts::datesFound(probe.date, probe.dateFormat);
        needed << ExportTexts::datesNeeded(neededDate);
        change << ExportTexts::datesChange();
    }
    const QString and_ = ExportTexts::listAnd();
    // A German workstation needs only the format that differs, not another language.
    const QString settings = probe.german ? ExportTexts::chooseInRegionalSettings(change.join(and_))
                                          : ExportTexts::regionalSettingsToGerman();
    return ExportTexts::regionalSettingsWrong(probe.localeName, found.join(and_), needed.join(and_),
                                              settings, payrollIniPath());
}

QString regionalSettingsProblem(const QLocale &locale) {
    return regionalSettingsProblem(probeRegionalSettings(locale));
}
