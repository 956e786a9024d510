/*
 * Converts each value to text, checks it with RecordCheck, and appends it with a back-quote to the
 * line set by begin. A null line only checks the values.
 */
#include "export/LineRecordWriter.h"

#include "core/Conversions.h"
#include "core/PayrollQuery.h"
#include "export/ServerCallLine.h"

LineRecordWriter::LineRecordWriter(const RecordCheck &check, const QLocale &locale)
    : check_(check)
    , converter_(locale) {}

void LineRecordWriter::begin(ServerCallLine *line) {
    line_ = line;
}

bool LineRecordWriter::add(const QVariant &value) {
    // The text buffer keeps its capacity from value to value (clear() would free it).
    text_.resize(0);
    converter_.append(text_, value, NumberPattern::None);
    return addText();
}

bool LineRecordWriter::add(const PayrollQuery &row, int column) {
    text_.resize(0);
    converter_.appendColumn(text_, row, column, NumberPattern::None);
    return addText();
}

bool LineRecordWriter::addText() {
    // problem_ is set on every add, so it is empty after a success. On failure nothing of the
    // value is appended, and text_ keeps it for problemValue.
    problem_ = check_.problem(text_);
    if (!problem_.isEmpty())
        return false;
    if (line_) {
        line_->append(QStringView(text_));
        line_->append(QLatin1Char('`'));
    }
    return true;
}
