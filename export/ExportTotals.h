#pragma once

#include "core/Conversions.h"
#include "core/Decimal.h"
#include "export/ExportReport.h"
#include "export/JournalFile.h"

#include <QLocale>
#include <QString>
#include <QVariant>

#include <map>
#include <utility>

// Control totals of the lines the ERP server took: per client and wage type ("L.Art.") the
// number of lines and the exact sums of "Anz." and "Betrag", and the grand total; the office
// holds them against the payroll system's wage-type journal. One entry per client and wage
// type, nothing per line. A null or empty value adds nothing; a value that is no number makes
// its sum invalid, so that no partial sum passes for the sum.
class ExportTotals {
public:
    // The result columns the totals read (the export query's 19 columns, from 0).
    static constexpr int clientColumn = 0;
    static constexpr int employeeColumn = 1;
    static constexpr int wageTypeColumn = 14;
    static constexpr int countColumn = 15;
    static constexpr int amountColumn = 17;

    struct Sum {
        qint64 lines = 0;
        Decimal count = Decimal::fromInteger(0);  // "Anz."
        Decimal amount = Decimal::fromInteger(0); // "Betrag"
        void add(const Sum &other);
    };
    // Client and wage type as their general texts; ordered as numbers where both are.
    struct Key {
        QString client;
        QString wageType;
    };
    struct KeyOrder {
        bool operator()(const Key &a, const Key &b) const;
    };
    using Entries = std::map<Key, Sum, KeyOrder>;

    explicit ExportTotals(const QLocale &locale = regionalLocale());

    void clear();
    void add(const QVariant &client, const QVariant &wageType, const QVariant &count,
             const QVariant &amount);
    // Adds a row of the export query by its columns.
    void addRow(const ReportRow &row) {
        add(row.value(clientColumn), row.value(wageTypeColumn), row.value(countColumn),
            row.value(amountColumn));
    }

    const Entries &entries() const { return entries_; }
    Sum total() const;

    // A sum in the regional number format, all its digits, no grouping; "ungültig" for an
    // invalid one.
    QString text(const Decimal &sum) const;
    // The entries as the journal writes them, in their order, and the grand total (client and
    // wage type empty).
    QList<TotalsRow> rows() const;
    TotalsRow totalRow() const;

private:
    mutable ValueConverter converter_; // remembers dates; no state that shows
    Entries entries_;
    Key key_; // reused from line to line: no allocation for a key already there
};

// The journal record that heads the totals: "Summen", then the columns' names.
QStringList totalsHeading();
// A journal record of totals: the section ("Summe", "Gesamt") and the row's fields.
QStringList totalsFields(const QString &section, const TotalsRow &row);
