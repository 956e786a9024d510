/*
 * Keeps control totals per client and wage type in a map ordered by KeyOrder, and renders them as
 * text rows. add converts client and wage type to text into the reused key, finds or creates the
 * entry, then counts the line and adds "Anz." and "Betrag". total folds every entry into one Sum.
 * rows and totalRow format the sums through text(), which gives an invalid sum a fixed word.
 * totalsFields and totalsHeading turn rows into journal records.
 */
#include "export/ExportTotals.h"

#include "export/ExportTexts.h"
#include "export/JournalKeys.h"

namespace {
// Only ASCII digits count, and an empty text is no number, so an empty client sorts among the
// texts.
bool isWholeNumber(const QString &text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Numbers by value (3 before 999 before 1000), anything else by its text, numbers first.
bool before(const QString &a, const QString &b) {
    const bool numberA = isWholeNumber(a);
    const bool numberB = isWholeNumber(b);
    if (numberA != numberB)
        return numberA;
    // Digit strings of different length compare by length, so "999" comes before "1000". Strings
    // of equal length compare as text, which for digits is numeric order. Leading zeros count as
    // length: "007" sorts after "99".
    if (numberA && a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

void addValue(Decimal &sum, const QVariant &value) {
    // A null or empty-string value leaves the sum as it is, so blank cells do not spoil a total.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return;
    sum += decimalValue(value); // invalid for a value that is no number, and stays invalid
}
} // namespace

bool ExportTotals::KeyOrder::operator()(const Key &a, const Key &b) const {
    if (a.client != b.client)
        return before(a.client, b.client);
    return before(a.wageType, b.wageType);
}

void ExportTotals::Sum::add(const Sum &other) {
    lines += other.lines;
    count += other.count;
    amount += other.amount;
}

ExportTotals::ExportTotals(const QLocale &locale)
    : converter_(locale) {}

void ExportTotals::clear() {
    entries_.clear();
}

void ExportTotals::add(const QVariant &client, const QVariant &wageType, const QVariant &count,
                       const QVariant &amount) {
    // resize(0) keeps the buffers' capacity for the next line.
    key_.client.resize(0);
    key_.wageType.resize(0);
    converter_.append(key_.client, client, NumberPattern::None);
    converter_.append(key_.wageType, wageType, NumberPattern::None);
    // find comes before emplace, so key_ is copied into the map only for a new client and wage
    // type.
    auto found = entries_.find(key_);
    if (found == entries_.end())
        found = entries_.emplace(key_, Sum{}).first;
    Sum &sum = found->second;
    // Every added row counts as a line, even when its count and amount are empty.
    ++sum.lines;
    addValue(sum.count, count);
    addValue(sum.amount, amount);
}

ExportTotals::Sum ExportTotals::total() const {
    Sum total;
    for (const auto &[key, sum] : entries_)
        total.add(sum);
    return total;
}

QString ExportTotals::text(const Decimal &sum) const {
    if (!sum.isValid())
        return ExportTexts::invalidSum();
    QString out;
    converter_.append(out, QVariant::fromValue(sum), NumberPattern::None);
    return out;
}

QList<TotalsRow> ExportTotals::rows() const {
    QList<TotalsRow> rows;
    for (const auto &[key, sum] : entries_)
        rows.append({key.client, key.wageType, QString::number(sum.lines), text(sum.count),
                     text(sum.amount)});
    return rows;
}

TotalsRow ExportTotals::totalRow() const {
    const Sum sum = total();
    // Empty client and wage type mark the grand total.
    return {QString(), QString(), QString::number(sum.lines), text(sum.count), text(sum.amount)};
}

QStringList totalsFields(const QString &section, const TotalsRow &row) {
    return {section, row.client, row.wageType, row.lines, row.count, row.amount};
}

QStringList totalsHeading() {
    return QStringList{JournalKeys::totalsHeadingSection()} + ExportTexts::totalsHeadings();
}
