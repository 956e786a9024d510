#include "core/Preview.h"

#include "core/ListGridModel.h"
#include "core/PayrollDatabase.h"
#include "core/PayrollQuery.h"
#include "core/PayrollTexts.h"
#include "core/QueryFile.h"
#include "core/Session.h"

QList<PreviewColumn> designedPreviewColumns() {
    const int left = ListGridModel::Left;
    const int centred = ListGridModel::Centred;
    return {{QStringLiteral("DG-Nr."), 40, left},   {QStringLiteral("DN-Nr."), 40, left},
            {QStringLiteral("BV-Nr."), 40, left},   {QStringLiteral("Periode"), 50, left},
            {QStringLiteral("Abm.Grd."), 60, left}, {QStringLiteral("D-Verh."), 50, left},
            {QStringLiteral("Geb.Dat."), 55, left}, {QStringLiteral("St.Bürg."), 50, left},
            {QStringLiteral("M/W"), 35, left},      {QStringLiteral("Fam.St."), 50, left},
            {QStringLiteral("Eintritt"), 55, left}, {QStringLiteral("Austritt"), 55, centred},
            {QStringLiteral("Urlaub"), 50, left},   {QStringLiteral("DG-Ant."), 60, left},
            {QStringLiteral("L.Art."), 40, left},   {QStringLiteral("Anz."), 55, left},
            {QStringLiteral("Satz"), 60, left},     {QStringLiteral("Betrag"), 60, left}};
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
        row.resize(0);
        appendPreviewRow(row, records, converter);
        take(row);
        ++count;
    }
    if (!records.error().isEmpty())
        return Failure{failed, records.error()};
    return count;
}

Result<qint64> FillList(ListGridModel &list1, const QString &period, const QString &clientKeys,
                        const QSqlDatabase &db, const QString &query) {
    RowTexts rows;
    const Result<qint64> read = readPreviewRows(db, query, period, clientKeys,
                                                [&rows](QStringView row) { rows.append(row); });
    if (read)
        list1.setRows(std::move(rows));
    return read;
}

Result<qint64> FillList(Session &session, ListGridModel &list1, const QString &period,
                        const QString &clientKeys) {
    return FillList(list1, period, clientKeys, session.adocon().database(), session.sqltext());
}
