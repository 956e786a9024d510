/*
 * Wraps a forward-only QSqlQuery so that values come out as each column's declared type means
 * them: decimal text becomes Decimal, ISO date text becomes QDate or QDateTime. exec() runs the
 * statement and learns one Kind per result column, from SQLite's declared type or else from the
 * driver's field type. When the driver's handle is a sqlite3_stmt, next(), value() and stored()
 * step and read that statement directly; otherwise they go through QSqlQuery. Either way typed()
 * applies the column's Kind to text. exec() must come first, and value() or stored() give nothing
 * until next() has returned true.
 */
#include "core/PayrollQuery.h"

#include "core/Decimal.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringDecoder>

#include <sqlite3.h>

#include <utility>

PayrollQuery::PayrollQuery(const QSqlDatabase &db)
    : query(db) {
    // Rows are only read forward, so the driver need not keep earlier ones.
    query.setForwardOnly(true);
    // Makes drivers hand numeric values over as text where they can, which typed() then turns into
    // an exact Decimal.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

bool PayrollQuery::exec(const QString &statement) {
    // Cleared first, so the kinds match the new columns and error() no longer reports an earlier
    // failure.
    kinds.clear();
    sqliteError.clear();
    failed = !query.exec(statement);
    // Kinds are learned only on success, so after a failure columnCount() is 0.
    if (!failed)
        learnColumnKinds();
    // The SQLite driver has already stepped onto the first row in query.exec().
    // sqlite3_data_count() is above 0 only while the statement stands on a row, so firstPending
    // says that a row is waiting for the first next().
    sqlite3_stmt *stmt = failed ? nullptr : this->statement();
    sqlite = stmt != nullptr;
    firstPending = sqlite && sqlite3_data_count(stmt) > 0;
    // With no row pending the direct path never steps. The path that goes through the driver
    // checks its own state before ended is read.
    ended = !firstPending;
    // Reset so that value() returns nothing until next() has moved onto a row.
    row = nullptr;
    return !failed;
}

sqlite3_stmt *PayrollQuery::statement() const {
    // Only the SQLite driver's handle has this type name; for any other driver, or with no result,
    // this returns null and the query stays on the QSqlQuery path.
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

namespace {
// SQLite keeps no types of its own; the declared type of the column says what the text means.
const char *sqliteDeclaredType(const QSqlQuery &query, int column) {
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    sqlite3_stmt *stmt = *static_cast<sqlite3_stmt *const *>(handle.constData());
    // SQLite gives no declared type for an expression or subquery column, so such a column falls
    // back to the driver's field type.
    return stmt ? sqlite3_column_decltype(stmt, column) : nullptr;
}

// "YYYY-MM-DD" read directly: the preview reads many thousands of them.
template <typename Char> QDate isoDate(const Char *text, qsizetype size) {
    // Characters after the tenth are not looked at, so callers that want a bare date also check
    // that the size is 10. Example: "2024-03-15" gives the parts 2024, 3 and 15, while a month of
    // 13 makes QDate invalid.
    if (size < 10 || text[4] != '-' || text[7] != '-')
        return {};
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8};
    const int length[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < length[p]; ++i) {
            const auto c = text[from[p] + i];
            if (c < '0' || c > '9')
                return {};
            parts[p] = parts[p] * 10 + (c - '0');
        }
    return QDate(parts[0], parts[1], parts[2]);
}

QDate isoDate(QStringView text) {
    // The same parser runs over UTF-16 units here and over SQLite's UTF-8 bytes in sqliteValue().
    return isoDate(text.utf16(), text.size());
}

// "YYYY-MM-DD HH:MM[:SS[.fff]]", with a blank or a "T" between date and time.
QDateTime isoDateTime(const QString &text) {
    const QDate date = isoDate(text);
    if (!date.isValid())
        return {};
    // A bare date is taken as midnight.
    if (text.size() == 10)
        return QDateTime(date, QTime(0, 0));
    if (text[10] != u' ' && text[10] != u'T')
        return {};
    // Accepts HH:MM, HH:MM:SS and HH:MM:SS.fff, so "2024-03-15T08:30" gives 08:30 on that day.
    const QTime time = QTime::fromString(text.mid(11), Qt::ISODateWithMs);
    return time.isValid() ? QDateTime(date, time) : QDateTime();
}
} // namespace

void PayrollQuery::learnColumnKinds() {
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        Kind kind = Kind::AsIs;
        if (const char *declared = sqliteDeclaredType(query, i)) {
            const QByteArray type = QByteArray(declared).toUpper();
            // DATETIME and TIMESTAMP are tested before DATE because "DATETIME" contains "DATE".
            // The type is upper-cased first, so "decimal(10,2)" also matches "DEC". Declared types
            // such as INTEGER or TEXT stay AsIs.
            if (type.contains("DATETIME") || type.contains("TIMESTAMP"))
                kind = Kind::DateTime;
            else if (type.contains("DATE"))
                kind = Kind::Date;
            else if (type.contains("DEC") || type.contains("NUMERIC") || type.contains("MONEY") ||
                     type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
                kind = Kind::Decimal;
        } else {
            // No declared type is available, as for other drivers or for expression columns, so
            // the field type the driver reports decides.
            switch (record.field(i).metaType().id()) {
            case QMetaType::Double:
            case QMetaType::Float:
                kind = Kind::Decimal;
                break;
            case QMetaType::QDate:
                kind = Kind::Date;
                break;
            case QMetaType::QDateTime:
                kind = Kind::DateTime;
                break;
            default:
                break;
            }
        }
        // One entry per record column: kinds.size() is the column count and the bound that value()
        // and stored() check.
        kinds.append(kind);
    }
}

bool PayrollQuery::next() {
    if (failed)
        return false;
    if (!sqlite) {
        if (query.next())
            return true;
        // The driver returns false both at the end and on a failure; only a valid lastError marks
        // a failure.
        failed = query.lastError().isValid();
        return false;
    }
    // Cleared first, so value() and stored() give nothing once next() has returned false.
    row = nullptr;
    // A database closed under the read finalised the statement: the rows end, as they would
    // through the driver.
    sqlite3_stmt *stmt = statement();
    // Once SQLITE_DONE or an error was seen, the statement is not stepped again.
    if (ended || !stmt)
        return false;
    // The first call hands out the row the driver already stepped to, and exchange() clears the
    // flag so that later calls step.
    const int result = std::exchange(firstPending, false) ? SQLITE_ROW : sqlite3_step(stmt);
    if (result == SQLITE_ROW) {
        row = stmt;
        return true;
    }
    ended = true;
    if (result != SQLITE_DONE) {
        failed = true;
        // As the driver words it: the engine's text, then what failed.
        sqliteError = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))) +
                      QStringLiteral(" Unable to fetch row");
    }
    return false;
}

// The column as the driver hands it over (integers as qint64, reals as double, NULL as a null
// string), text read as its column's kind straight from its bytes.
QVariant PayrollQuery::sqliteValue(sqlite3_stmt *stmt, int column) const {
    // The storage class decides first: integers, reals and blobs come back as stored whatever the
    // Kind is, so a REAL in a DECIMAL column stays a double.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    default:
        break;
    }
    // sqlite3_column_text() is called before sqlite3_column_bytes(), so the byte count is that of
    // the UTF-8 text.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    switch (kinds.at(column)) {
    case Kind::AsIs:
        return QString::fromUtf8(text, size);
    case Kind::Date:
        // The fast path takes only a bare date. Text such as "2024-03-15 00:00" in a DATE column
        // goes on to typed(), which turns midnight into a QDate.
        if (const QDate date = isoDate(text, size); date.isValid() && size == 10)
            return date;
        break;
    case Kind::Decimal:
        if (const Decimal d = Decimal::fromText(QUtf8StringView(text, size)); d.isValid())
            return QVariant::fromValue(d);
        break;
    case Kind::DateTime:
        break;
    }
    // DateTime text, and Date or Decimal text that the fast parsers rejected, is decoded and
    // converted by typed(), which returns the string unchanged if that fails too.
    return typed(QString::fromUtf8(text, size), column);
}

QVariant PayrollQuery::value(int column) const {
    if (!sqlite)
        return typed(query.value(column), column);
    // Null QVariant when no row is current or the column is out of range.
    if (!row || column < 0 || column >= kinds.size())
        return {};
    return sqliteValue(row, column);
}

PayrollQuery::Stored PayrollQuery::stored(int column) const {
    Stored stored;
    // On drivers other than SQLite, row stays null, so stored() always returns Other there.
    if (!row || column < 0 || column >= kinds.size())
        return stored;
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
        stored.kind = Stored::Kind::Whole;
        stored.whole = sqlite3_column_int64(row, column);
        break;
    case SQLITE_FLOAT:
        stored.kind = Stored::Kind::Floating;
        stored.floating = sqlite3_column_double(row, column);
        break;
    case SQLITE_TEXT:
        // Text in a Date, Decimal or DateTime column needs converting, so it stays Other.
        if (kinds.at(column) != Kind::AsIs)
            break;
        stored.kind = Stored::Kind::PlainText;
        // The view points into SQLite's own buffer, which the next step of the statement may
        // replace.
        stored.utf8 =
            QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                           sqlite3_column_bytes(row, column));
        break;
    default:
        break;
    }
    return stored;
}

void PayrollQuery::appendUtf8(QByteArrayView utf8, QString &out) {
    // A UTF-8 byte gives at most one UTF-16 unit.
    const qsizetype at = out.size();
    // Grown to the worst case first. For example, "Grüße" is 7 bytes that decode to 5 units, so
    // out grows by 7 and is then cut back by 2.
    out.resize(at + utf8.size());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QChar *end = decoder.appendToBuffer(out.data() + at, utf8);
    out.resize(end - out.constData());
}

QVariant PayrollQuery::typed(const QVariant &v, int column) const {
    // Null values and out-of-range columns pass through unchanged. Only QString values are
    // converted below; doubles, dates and other types stay as the driver gave them.
    if (v.isNull() || column < 0 || column >= kinds.size())
        return v;
    const bool isText = v.typeId() == QMetaType::QString;
    switch (kinds.at(column)) {
    case Kind::Decimal:
        // Text from the driver (ODBC, high precision) is the exact decimal. SQLite hands over
        // the binary double it stores; the conversions read it in its shortest form.
        if (isText) {
            const Decimal d = Decimal::fromText(v.toString());
            if (d.isValid())
                return QVariant::fromValue(d);
        }
        return v;
    case Kind::Date:
        if (isText) {
            const QString text = v.toString();
            const QDate date = isoDate(text);
            // Exactly 10 characters is a bare date. Longer text is tried as a date and time, and a
            // midnight time collapses to the date alone.
            if (date.isValid() && text.size() == 10)
                return date;
            const QDateTime dt = isoDateTime(text);
            if (dt.isValid())
                return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
        }
        return v;
    case Kind::DateTime:
        if (isText) {
            // Date-only text in a DateTime column becomes midnight on that day.
            const QDateTime dt = isoDateTime(v.toString());
            if (dt.isValid())
                return dt;
        }
        return v;
    case Kind::AsIs:
        return v;
    }
    return v;
}

QString PayrollQuery::error() const {
    // A failure from stepping SQLite directly comes first, since the driver did not see it.
    if (!sqliteError.isEmpty())
        return sqliteError;
    const QSqlError e = query.lastError();
    return e.isValid() ? e.text() : QString();
}
