#pragma once

#include <QLocale>
#include <QString>

// The opening record that tells the ERP server the selection before any line: the client key
// list, three back-quotes, then the period text. Split at the back-quotes: keys, empty,
// empty, period.
QString openingRecord(const QString &clientKeyList, const QString &period);

// How the records write a number and a date under a set of regional settings: the ERP server
// takes numbers with a decimal comma and dates as day.month.four-digit year, two-digit day and
// month ("-1234,5", "01.03.2024").
struct RegionalProbe {
    QString localeName; // "de_DE"
    bool german = false;
    QString number;     // -1234.5 as the records write it
    QString date;       // 1 March 2024 as the records write it
    QString dateFormat; // the short date format of the settings
};
RegionalProbe probeRegionalSettings(const QLocale &locale);

// Whether records built under these regional settings can be read by the ERP server. Empty
// text when they can; otherwise a German sentence that says what the records would carry,
// what the server needs, what to change (for German settings only what differs) and that a
// change takes effect when the program starts again.
QString regionalSettingsProblem(const RegionalProbe &probe);
QString regionalSettingsProblem(const QLocale &locale);
