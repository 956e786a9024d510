/*
 * Turns database values into the text shown to the user, with the regional signs and date format.
 * generalText and patternText each build a one-off ValueConverter. A converter kept for many
 * values looks up the locale's signs, the widened short date format and a date plan once, and
 * caches date texts. append sorts each value by type: plain whole numbers go straight into digits,
 * and anything decimalValue reads is written from its Decimal digits. Dates take the plan or the
 * cached locale text, and the rest uses QVariant's own text.
 */
#include "core/Conversions.h"

#include "core/Decimal.h"
#include "core/PayrollQuery.h"

#include <QDateTime>

#include <algorithm>

QLocale regionalLocale() {
    // The system locale, unless the INI file pinned another with QLocale::setDefault().
    return QLocale();
}

// Signed and unsigned integers are read through separate 64-bit calls, so an unsigned value above
// the signed range keeps its magnitude. Null and every type not listed, other than a Decimal held
// in the variant, end with the default Decimal, which callers test with isValid().
Decimal decimalValue(const QVariant &value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Decimal::fromInteger(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Decimal::fromInteger(value.toULongLong());
    // Doubles reach us where a driver offers nothing exact; their shortest round-trip text is
    // the decimal that was stored.
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(value.toDouble());
    default:
        if (value.userType() == qMetaTypeId<Decimal>())
            return *static_cast<const Decimal *>(value.constData());
    }
    return {};
}

namespace {

// The short format may show only hours and minutes. When the time has seconds and the format has
// no "ss", "mm" is widened to "mm:ss", so 14:05:30 does not appear as 14:05. A format without "mm"
// stays unchanged.
QString timeText(const QTime &time, const QLocale &locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (time.second() != 0 && !format.contains(QLatin1String("ss")))
        format.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return locale.toString(time, format);
}
} // namespace

QString shortDateFormat(const QLocale &locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

namespace {
// "dd.MM.yyyy" as the plan "D.M.Y" ("d" and "M" without a leading zero as "d" and "m"); empty
// when the format has anything else (quotes, names of months, two-digit years). Only for
// locales that write digits as 0 to 9.
QString datePlanOf(const QString &format) {
    // Walks the format in runs of one repeated character. "dd.MM.yyyy" splits into "dd", ".",
    // "MM", ".", "yyyy" and gives "D.M.Y"; "d/M/yyyy" gives "d/m/Y". A two-digit year, a doubled
    // separator, a quote or any other letter run returns empty text at once.
    QString plan;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('d') && run <= 2)
            plan += run == 2 ? QLatin1Char('D') : QLatin1Char('d');
        else if (c == QLatin1Char('M') && run <= 2)
            plan += run == 2 ? QLatin1Char('M') : QLatin1Char('m');
        else if (c == QLatin1Char('y') && run == 4)
            plan += QLatin1Char('Y');
        else if (run == 1 && !c.isLetterOrNumber() && c != QLatin1Char('\''))
            plan += c;
        else
            return {};
        i += run;
    }
    return plan;
}
} // namespace

QString generalText(const QVariant &value, const QLocale &locale) {
    return ValueConverter(locale).general(value);
}

QString patternText(const QVariant &value, NumberPattern pattern, const QLocale &locale) {
    return ValueConverter(locale).pattern(value, pattern);
}

// The plan is built only when the locale's zero digit is "0", because appendDate writes ASCII
// digits. Other locales keep an empty plan and always use the locale's formatter.
ValueConverter::ValueConverter(const QLocale &regional)
    : locale(regional)
    , groupSeparator(regional.groupSeparator())
    , decimalPoint(locale.decimalPoint())
    , negativeSign(locale.negativeSign())
    , dateFormat(shortDateFormat(locale))
    , datePlan(locale.zeroDigit() == QLatin1String("0") ? datePlanOf(dateFormat) : QString()) {}

// The integer part has count minus scale digits. For 1234.5 (digits "12345", scale 1) with two
// minimum decimals and grouping: whole is 4, with one separator and 2 decimals, giving "1,234.50"
// under English settings. A negative scale pads the integer part with zeros. With no minimum and a
// scale of zero or less, no decimal point is written.
void ValueConverter::appendNumber(QString &out, const Decimal &number, int minimumDecimals,
                                  bool grouped) const {
    Decimal::DigitBuffer buffer;
    const QLatin1StringView digits = number.digits(buffer);
    const qsizetype count = digits.size();
    const qsizetype scale = number.scale();
    // Positions beyond the stored digits are zeros: in the integer part for a negative scale
    // (1500: digits "15", scale -2), before them in the fraction (0.05: digits "5", scale 2).
    const auto digitAt = [&](qsizetype i) {
        return i >= 0 && i < count ? QLatin1Char(digits[i]) : QLatin1Char('0');
    };
    const qsizetype whole = count - scale;
    const qsizetype integerDigits = qMax<qsizetype>(whole, 1);
    const qsizetype separators = grouped ? (integerDigits - 1) / 3 : 0;
    const qsizetype decimals = qMax<qsizetype>(minimumDecimals, scale);
    // The text is written in place: one resize instead of an append per character.
    const qsizetype start = out.size();
    // This size must match exactly what the steps below write; any change to the written text
    // needs the same change here.
    out.resize(start + (number.isNegative() ? negativeSign.size() : 0) + integerDigits +
               separators * groupSeparator.size() +
               (decimals > 0 ? decimalPoint.size() + decimals : 0));
    QChar *w = out.data() + start;
    const auto put = [&w](const QString &s) { w = std::copy(s.cbegin(), s.cend(), w); };
    if (number.isNegative())
        put(negativeSign);
    if (whole <= 0)
        *w++ = u'0';
    for (qsizetype i = 0; i < whole; ++i) {
        // A separator goes before each digit that leaves a multiple of three digits to its right.
        // With whole 4 it comes before the second digit.
        if (grouped && i > 0 && (whole - i) % 3 == 0)
            put(groupSeparator);
        *w++ = digitAt(i);
    }
    if (decimals == 0)
        return;
    put(decimalPoint);
    for (qsizetype i = 0; i < decimals; ++i)
        *w++ = i < scale ? digitAt(whole + i) : QLatin1Char('0');
}

// With a plan, the date is assembled from its numbers. Day 5 becomes "05" for D and "5" for d, and
// a year such as 2031 is written as "20" then "31". The locale's formatter and the cache are used
// only as a fallback.
void ValueConverter::appendDate(QString &out, const QDate &day) {
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);
    // Four-digit years only: the locale writes others with signs and padding of its own.
    if (datePlan.isEmpty() || year < 1000 || year > 9999) {
        out += date(day);
        return;
    }
    const auto two = [&out](int n) {
        out += QLatin1Char(char('0' + n / 10));
        out += QLatin1Char(char('0' + n % 10));
    };
    const auto one = [&out, &two](int n) {
        if (n < 10)
            out += QLatin1Char(char('0' + n));
        else
            two(n);
    };
    for (const QChar part : std::as_const(datePlan)) {
        switch (part.unicode()) {
        case 'D':
            two(dayOfMonth);
            break;
        case 'd':
            one(dayOfMonth);
            break;
        case 'M':
            two(month);
            break;
        case 'm':
            one(month);
            break;
        case 'Y':
            two(year / 100);
            two(year % 100);
            break;
        default:
            out += part;
        }
    }
}

// Caches the locale's text by Julian day. Past 4096 entries the whole cache is dropped at once
// rather than single dates, which keeps its size bounded.
QString ValueConverter::date(const QDate &day) {
    const qint64 key = day.toJulianDay();
    auto found = dates.constFind(key);
    if (found != dates.constEnd())
        return *found;
    if (dates.size() > 4096)
        dates.clear();
    const QString text = locale.toString(day, dateFormat);
    dates.insert(key, text);
    return text;
}

// The magnitude is taken in unsigned arithmetic, so the smallest qint64 needs no signed negation.
// Digits are collected least significant first into 20 places, enough for any 64-bit magnitude,
// then written in reverse. The do-while writes "0" for zero. Digits are ASCII and ungrouped
// whatever the locale.
void ValueConverter::appendWholeNumber(QString &out, qint64 number) const {
    quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (number < 0)
        out += negativeSign;
    const qsizetype at = out.size();
    out.resize(at + count);
    QChar *w = out.data() + at;
    while (count)
        *w++ = QLatin1Char(digits[--count]);
}

void ValueConverter::appendDecimal(QString &out, const Decimal &number,
                                   NumberPattern pattern) const {
    if (pattern == NumberPattern::None) {
        appendNumber(out, number, 0, false);
        return;
    }
    // Rounding first keeps the scale at or below the pattern's decimals, so appendNumber writes
    // exactly one or two decimals, padding with zeros.
    const int decimals = pattern == NumberPattern::OneDecimal ? 1 : 2;
    appendNumber(out, number.rounded(decimals), decimals, true);
}

// Tries the stored kinds in order. A whole number takes the digit path only without a pattern;
// with a pattern it falls through to row.value() below. A floating value whose Decimal is not
// valid falls through the same way.
void ValueConverter::appendColumn(QString &out, const PayrollQuery &row, int column,
                                  NumberPattern pattern) {
    using Kind = PayrollQuery::Stored::Kind;
    const PayrollQuery::Stored stored = row.stored(column);
    if (stored.kind == Kind::Whole && pattern == NumberPattern::None) {
        appendWholeNumber(out, stored.whole);
        return;
    }
    if (stored.kind == Kind::Floating) {
        if (const Decimal number = Decimal::fromDouble(stored.floating); number.isValid()) {
            appendDecimal(out, number, pattern);
            return;
        }
    }
    if (stored.kind == Kind::PlainText) {
        PayrollQuery::appendUtf8(stored.utf8, out);
        return;
    }
    append(out, row.value(column), pattern);
}

void ValueConverter::append(QString &out, const QVariant &value, NumberPattern pattern) {
    // Null and invalid values add nothing, so a null cell leaves an empty piece in the row text.
    if (!value.isValid() || value.isNull())
        return;
    // Whole numbers without a pattern, the most common values of a payroll row, go straight
    // into digits.
    if (pattern == NumberPattern::None &&
        (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)) {
        appendWholeNumber(out, value.toLongLong());
        return;
    }
    if (const Decimal number = decimalValue(value); number.isValid()) {
        appendDecimal(out, number, pattern);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        appendDate(out, value.toDate());
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        appendDate(out, dt.date());
        // A midnight time is left out, so a date held in a date-time column shows as the date
        // alone.
        if (dt.time() != QTime(0, 0))
            out += QLatin1Char(' ') + timeText(dt.time(), locale);
        return;
    }
    case QMetaType::QTime:
        out += timeText(value.toTime(), locale);
        return;
    case QMetaType::QString:
        out += *static_cast<const QString *>(value.constData());
        return;
    default:
        out += value.toString();
    }
}

QString ValueConverter::general(const QVariant &value) {
    QString text;
    append(text, value, NumberPattern::None);
    return text;
}

QString ValueConverter::pattern(const QVariant &value, NumberPattern pattern) {
    QString text;
    append(text, value, pattern);
    return text;
}
