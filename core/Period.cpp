/*
 * Checks payroll periods written as six digits, YYYYMM, and derives the default period, the month
 * before a given day.
 */
#include "core/Period.h"

#include "core/PayrollTexts.h"

bool isValidPeriod(const QString &period) {
    if (period.size() != 6)
        return false;
    for (const QChar c : period)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int month = period.mid(4, 2).toInt();
    return month >= 1 && month <= 12;
}

QString periodProblem(const QString &period) {
    if (isValidPeriod(period))
        return {};
    return PayrollTexts::periodInvalid(period);
}

QString defaultPeriod(const QDate &day) {
    int year = day.year();
    int month = day.month() - 1;
    // January rolls back to December of the year before, so 2024-01-10 gives "202312".
    if (month == 0) {
        year -= 1;
        month = 12;
    }
    return QString::number(year) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}
