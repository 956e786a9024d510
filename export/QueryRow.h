#pragma once

#include "core/PayrollQuery.h"
#include "export/ExportReport.h"

// The query's current row, as a report reads it.
class QueryRow : public ReportRow {
public:
    explicit QueryRow(const PayrollQuery &query)
        : query_(query) {}
    QVariant value(int column) const override { return query_.value(column); }

private:
    const PayrollQuery &query_;
};
