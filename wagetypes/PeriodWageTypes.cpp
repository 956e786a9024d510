/*
 * Runs a period's export query with the period and client key list substituted and collects each
 * distinct wage type from result column 14, in the order first seen. unassignedKeys then picks the
 * keys whose sheet value names no category in either field. Failures are reported through the
 * result's message and details, and ok stays false.
 */
#include "wagetypes/PeriodWageTypes.h"

#include "wagetypes/WageTypeTexts.h"

#include "core/Conversions.h"
#include "core/PayrollQuery.h"
#include "core/QueryFile.h"
#include "gateway/GetPiece.h"
#include "wagetypes/Categories.h"
#include "wagetypes/WageTypeSheet.h"

#include <QSet>

namespace {
// Result column of the export query that holds the wage type.
constexpr int wageTypeColumn = 14;

// True only when categoryRowOf maps the field to a row from 0 up to, but not including,
// categoryCount.
bool namesCategory(const QString &field) {
    const int row = categoryRowOf(field);
    return row >= 0 && row < categoryCount;
}
} // namespace

PeriodWageTypes readPeriodWageTypes(const QSqlDatabase &db, const QString &query,
                                    const QString &period, const QString &clientKeyList) {
    PeriodWageTypes result;
    const Statement statement = substituteQuery(query, period, clientKeyList);
    if (!statement.ok) {
        result.message = statement.failure.text;
        result.details = statement.failure.details;
        return result;
    }
    PayrollQuery rows(db);
    const QString failed = WageTypeTexts::periodLinesNotRead();
    if (!rows.exec(statement.text)) {
        result.message = failed;
        result.details = rows.error();
        return result;
    }
    // This is checked before any row is read, so value(14) is never asked of a narrower result; a
    // result with 10 columns reports 10.
    if (rows.columnCount() <= wageTypeColumn) {
        result.message = WageTypeTexts::noWageTypeColumn(rows.columnCount());
        return result;
    }
    ValueConverter general;
    QSet<QString> seen;
    while (rows.next()) {
        const QString key = general.general(rows.value(wageTypeColumn));
        if (!seen.contains(key)) {
            seen.insert(key);
            result.keys.append(key);
        }
    }
    // next() returns false on failure as well as at the end, so the error is checked after the
    // loop. Keys gathered before the failure are then discarded, because ok stays false.
    if (!rows.error().isEmpty()) {
        result.message = failed;
        result.details = rows.error();
        return result;
    }
    result.ok = true;
    return result;
}

QStringList unassignedKeys(const WageTypeSheet &sheet, const QStringList &keys) {
    QStringList unassigned;
    for (const QString &key : keys) {
        // Field 1 of the back-quote separated value is the count category and field 2 the amount
        // category; a key is listed only when neither field names a category.
        const QString value = sheet.value(sheet.rowOfKey(key));
        if (!namesCategory(GetPiece(value, QLatin1Char('`'), 1)) &&
            !namesCategory(GetPiece(value, QLatin1Char('`'), 2)))
            unassigned.append(key);
    }
    return unassigned;
}
