#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

// One forward-only read of the payroll database that hands values over exactly: decimals as
// Decimal (never through binary floating point where the driver gives text), dates as QDate or
// QDateTime on every engine, including SQLite, whose DATE columns hold ISO text. On SQLite the
// driver's statement is stepped and read here, without a copy of every row on the way.
class PayrollQuery {
public:
    explicit PayrollQuery(const QSqlDatabase &db);

    // Runs the statement. On failure error() tells why.
    bool exec(const QString &statement);
    // Moves to the next record; false at the end or on a failure (see error()).
    bool next();
    int columnCount() const { return int(kinds.size()); }
    // The value of a column of the current record, counted from 0; null for SQL NULL. Read
    // before anything closes the database: closing ends the rows at the next next().
    QVariant value(int column) const;
    // What the file holds in a column of the current record, read without a value on the
    // way: a whole number (value() would hand over a qint64), a binary floating one, text that
    // needs no conversion (neither a number nor a date; UTF-8, valid until next()), or Other:
    // anything value() must convert.
    struct Stored {
        enum class Kind { Other, Whole, Floating, PlainText };
        Kind kind = Kind::Other;
        qint64 whole = 0;
        double floating = 0;
        QByteArrayView utf8;
    };
    Stored stored(int column) const;
    // Appends UTF-8 text to out, decoded in place.
    static void appendUtf8(QByteArrayView utf8, QString &out);
    // The driver's description of the last failure, empty when there was none.
    QString error() const;

private:
    enum class Kind { AsIs, Decimal, Date, DateTime };
    QSqlQuery query;
    QList<Kind> kinds;
    bool failed = false;
    // SQLite: the driver stepped to the first row in exec() (firstPending), or found none.
    // Once the statement ran out it is not stepped again: that would start it anew.
    bool sqlite = false;
    bool firstPending = false;
    bool ended = false;
    sqlite3_stmt *row = nullptr; // the statement while it stands on a row
    QString sqliteError;
    void learnColumnKinds();
    // The driver's statement; null once the database was closed under the read.
    sqlite3_stmt *statement() const;

    QVariant sqliteValue(sqlite3_stmt *stmt, int column) const;
    // The driver's value as the column's kind: decimals and dates from their text.
    QVariant typed(const QVariant &v, int column) const;
};
