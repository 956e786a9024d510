/*
 * Describes the preview grid's designed columns and streams the export query's records into
 * preview rows. readPreviewRows() substitutes the period and client keys, runs a PayrollQuery, and
 * converts each column with a ValueConverter using previewPattern() for its number format. Each
 * row text goes to a callback; FillList() collects those texts and replaces the grid's rows only
 * when the whole read succeeded.
 */
#include "core/Preview.h"

#include "core/ListGridModel.h"
#include "core/PayrollDatabase.h"
#include "core/PayrollQuery.h"
#include "core/PayrollTexts.h"
#include "core/QueryFile.h"
#include "core/Session.h"

QList<PreviewColumn> designedPreviewColumns() {
    constexpr int widths[] = {40, 40, 40, 50, 60, 50, 55, 50, 35,
                              50, 55, 55, 50, 60, 40, 55, 60, 60};
    // Index 11 is "Austritt" in previewHeadings().
    constexpr int austritt = 11;
    const QStringList headings = PayrollTexts::previewHeadings();
    QList<PreviewColumn> columns;
    for (qsizetype i = 0; i < qsizetype(std::size(widths)); ++i)
        columns.append({headings.value(i), widths[i],
                        i == austritt ? ListGridModel::Centred : ListGridModel::Left});
    return columns;
}

NumberPattern previewPattern(int resultColumn) {
    switch (resultColumn) {
    case 12:
        return NumberPattern::OneDecimal;
    case 13:
    case 15:
    case 16:
    case 17:
        return NumberPattern::TwoDecimals;
    default:
        return NumberPattern::None;
    }
}

namespace {
// The current record as one preview row text: every value converted, ";" between them.
void appendPreviewRow(QString &row, const PayrollQuery &query, ValueConverter &converter) {
    for (int i = 0; i < query.columnCount(); ++i) {
        if (i > 0)
            row += QLatin1Char(';');
        // Patterns go by position, so a query that orders its columns differently gets the formats
        // of whatever columns land at 12 to 17.
        converter.appendColumn(row, query, i, previewPattern(i));
    }
}
} // namespace

Result<qint64> readPreviewRows(const QSqlDatabase &db, const QString &query, const QString &period,
                               const QString &clientKeys,
                               const std::function<void(QStringView row)> &take) {
    const Statement statement = substituteQuery(query, period, clientKeys);
    if (!statement.ok)
        return statement.failure;
    const QString failed = PayrollTexts::previewNotRead();
    PayrollQuery records(db);
    if (!records.exec(statement.text))
        return Failure{failed, records.error()};
    ValueConverter converter;
    QString row; // one buffer for every row
    qint64 count = 0;
    while (records.next()) {
        // resize(0) keeps the capacity, so the buffer is reused from row to row.
        row.resize(0);
        appendPreviewRow(row, records, converter);
        take(row);
        ++count;
    }
    // next() returns false both at the end and on a failure; only error() tells the two apart.
    // Rows handed to take before a failure stay with the caller.
    if (!records.error().isEmpty())
        return Failure{failed, records.error()};
    return count;
}

Result<qint64> FillList(ListGridModel &list1, const QString &period, const QString &clientKeys,
                        const QSqlDatabase &db, const QString &query) {
    RowTexts rows;
    const Result<qint64> read = readPreviewRows(db, query, period, clientKeys,
                                                [&rows](QStringView row) { rows.append(row); });
    // The rows are collected in a local list, so the grid is touched only on success.
    if (read)
        list1.setRows(std::move(rows));
    return read;
}

Result<qint64> FillList(Session &session, ListGridModel &list1, const QString &period,
                        const QString &clientKeys) {
    return FillList(list1, period, clientKeys, session.adocon().database(), session.sqltext());
}
