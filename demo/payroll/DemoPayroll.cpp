/*
 * Fills an empty SQL database with generated payroll data: clients, wage types read from a file,
 * employees, and their wage lines for every month of a period range. After the tables are created,
 * all inserts run in one transaction and are batched by Inserter. Every random choice is drawn
 * from one Dice in a fixed order, so equal seeds and options give equal data. Any failing
 * statement is recorded in the shared DemoResult and ends the run. writeDemoPayrollFile runs the
 * same steps against a freshly created SQLite file.
 */
#include "demo/payroll/DemoPayroll.h"

#include "core/Period.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
// A small generator of our own: std:: distributions differ between libraries.
class Dice {
public:
    // The seed is changed by a fixed multiply and add before use; equal seeds always give equal
    // sequences.
    explicit Dice(quint32 seed)
        : state(seed * 2654435761u + 0x9E3779B9u) {}
    // One xorshift step on the 32-bit state; the new state is also the returned value.
    quint32 next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Result lies in 0..n-1 by remainder, so n must be positive.
    int below(int n) { return int(next() % quint32(n)); }
    // Inclusive at both ends: between(1, 3) is 1 + below(3), giving 1, 2 or 3.
    int between(int low, int high) { return low + below(high - low + 1); }
    // True for below(100) results 0..percent-1; for example chance(48) succeeds on 48 of 100
    // outcomes.
    bool chance(int percent) { return below(100) < percent; }
    // The list must not be empty.
    template <typename T> const T &pick(const QList<T> &list) {
        return list.at(below(int(list.size())));
    }

private:
    quint32 state;
};

// The apostrophe in D'Agostino is doubled by quoted(), and the other names carry letters outside
// ASCII.
const QList<QString> surnames = {
    QStringLiteral("Müller"),  QStringLiteral("Gruber"),     QStringLiteral("Huber"),
    QStringLiteral("Wagner"),  QStringLiteral("Pichler"),    QStringLiteral("Moser"),
    QStringLiteral("Mayer"),   QStringLiteral("Hofer"),      QStringLiteral("Bauer"),
    QStringLiteral("Steiner"), QStringLiteral("Weiß"),       QStringLiteral("Köhler"),
    QStringLiteral("Größing"), QStringLiteral("Pölzl"),      QStringLiteral("Jäger"),
    QStringLiteral("Lehner"),  QStringLiteral("Wimmer"),     QStringLiteral("Zöchling"),
    QStringLiteral("Krämer"),  QStringLiteral("Höller"),     QStringLiteral("Kößler"),
    QStringLiteral("Fuchs"),   QStringLiteral("D'Agostino"), QStringLiteral("Yılmaz"),
    QStringLiteral("Novák"),   QStringLiteral("Horváth"),    QStringLiteral("Schönberger")};
const QList<QString> womenNames = {
    QStringLiteral("Anna"),   QStringLiteral("Maria"), QStringLiteral("Theresa"),
    QStringLiteral("Sophie"), QStringLiteral("Lena"),  QStringLiteral("Bärbel"),
    QStringLiteral("Hannah"), QStringLiteral("Zoë"),   QStringLiteral("Elisabeth")};
const QList<QString> menNames = {
    QStringLiteral("Lukas"),    QStringLiteral("Jörg"),    QStringLiteral("Stefan"),
    QStringLiteral("Andreas"),  QStringLiteral("Günther"), QStringLiteral("Thomas"),
    QStringLiteral("Matthäus"), QStringLiteral("Florian"), QStringLiteral("Ömer")};

struct Client {
    int id;
    QString name;
    int share; // of the regular staff, in percent
};
// The shares add up to 100, so the client roll always lands on a client. For example, a roll of 62
// passes client 1 (62-5=57) and client 3 (57-55=2), then falls on client 5.
const QList<Client> clients = {{1, QStringLiteral("Holding Verwaltung GmbH"), 5},
                               {3, QStringLiteral("Alpenland Handels GmbH"), 55},
                               {5, QStringLiteral("Donaubau Gesellschaft m.b.H."), 8},
                               {42, QStringLiteral("Gasthof Zur Post Ötztal KG"), 7},
                               {999, QStringLiteral("Lohnverrechnung Übungsmandant"), 25}};

struct Employee {
    int client = 0;
    int number = 0;
    int bv = 0;
    QString surname, forename, svnr, citizenship, sex, maritalStatus, kind, leavingReason;
    QDate born, entered, left; // left invalid: still employed
    qint64 monthlyCents = 0;   // salary, or hourly rate for workers
};

// Makes an SQL string literal with inner single quotes doubled, so D'Agostino becomes
// 'D''Agostino'.
QString quoted(const QString &text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// An invalid date, used for "still employed", is written as NULL.
QString dateLiteral(const QDate &date) {
    return date.isValid() ? quoted(date.toString(Qt::ISODate)) : QStringLiteral("NULL");
}

// An empty text, such as a missing leaving reason, is written as NULL.
QString textLiteral(const QString &text) {
    return text.isEmpty() ? QStringLiteral("NULL") : quoted(text);
}

// Cents (or tenths with scale 1) as an exact decimal literal.
QString amount(qint64 units, int scale = 2) {
    // The sign is taken off first so the quotient and the zero-padded remainder are never
    // negative. For example, -12345 with scale 2 gives -123.45, 5 with scale 2 gives 0.05, and 5
    // with scale 1 gives 0.5.
    const bool negative = units < 0;
    const qint64 a = negative ? -units : units;
    qint64 divisor = 1;
    for (int i = 0; i < scale; ++i)
        divisor *= 10;
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(a / divisor)
        .arg(a % divisor, scale, 10, QLatin1Char('0'));
}

// Austrian social-insurance number: three serial digits, a check digit, the birth date DDMMYY.
QString socialInsuranceNumber(Dice &dice, const QDate &born) {
    // Builds ten digits with 0 in the check position; that position's weight is 0, so the
    // placeholder does not change the sum. A remainder of 10 does not fit in one digit, so new
    // serial digits are drawn and the loop tries again. Any other remainder becomes digit 3.
    static const int weights[10] = {3, 7, 9, 0, 5, 8, 4, 2, 1, 6};
    for (;;) {
        const QString text = QStringLiteral("%1").arg(dice.between(100, 999)) + QLatin1Char('0') +
                             born.toString(QStringLiteral("ddMMyy"));
        int sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += (text.at(i).unicode() - '0') * weights[i];
        const int check = sum % 11;
        if (check == 10)
            continue;
        QString result = text;
        result[3] = QLatin1Char(char('0' + check));
        return result;
    }
}

// Draws one employee's personal data, employment dates and pay. first and last bound the generated
// period range, and last is the range's final day.
Employee makeEmployee(Dice &dice, int client, int number, const QDate &first, const QDate &last) {
    Employee e;
    e.client = client;
    e.number = number;
    e.bv = dice.between(1, 3);
    e.sex = dice.chance(48) ? QStringLiteral("W") : QStringLiteral("M");
    e.surname = dice.pick(surnames);
    e.forename = e.sex == QLatin1String("W") ? dice.pick(womenNames) : dice.pick(menNames);
    // Days only go up to 28, so the date is valid in every month.
    e.born = QDate(dice.between(1958, 2006), dice.between(1, 12), dice.between(1, 28));
    e.svnr = socialInsuranceNumber(dice, e.born);
    static const QList<QString> citizenships = {
        QStringLiteral("A"), QStringLiteral("A"),  QStringLiteral("A"),  QStringLiteral("A"),
        QStringLiteral("D"), QStringLiteral("HR"), QStringLiteral("TR"), QStringLiteral("SK")};
    e.citizenship = dice.pick(citizenships);
    static const QList<QString> marital = {QStringLiteral("ledig"), QStringLiteral("verh."),
                                           QStringLiteral("gesch."), QStringLiteral("verw.")};
    // Each comparison draws a fresh number: 50% are index 0, 0.5 × 0.8 = 40% are index 1, and the
    // remaining 10% split between 2 and 3.
    e.maritalStatus = marital.at(dice.below(10) < 5   ? 0
                                 : dice.below(10) < 8 ? 1
                                                      : dice.between(2, 3));
    // Age counts whole years only, against the year of the range's end.
    const int age = last.year() - e.born.year();
    e.kind = age < 19          ? QStringLiteral("Lehrl.")
             : dice.chance(60) ? QStringLiteral("Ang.")
                               : QStringLiteral("Arb.");
    // No entry before the 15th birthday. In 15% of cases the entry falls on any day of the range;
    // otherwise it is the 1st of a month in a year from 1990 up to the range's first year, and
    // never earlier than the birthday year.
    const QDate earliest = e.born.addYears(15);
    if (dice.chance(15))
        e.entered = first.addDays(dice.between(0, int(first.daysTo(last))));
    else
        e.entered =
            QDate(qMax(earliest.year(), dice.between(1990, first.year())), dice.between(1, 12), 1);
    // A date in the birthday year can still fall before the birthday itself; it is moved to the
    // birthday.
    if (e.entered < earliest)
        e.entered = earliest;
    // 10% may leave 20 or more days after the later of range start and entry. A leaving date past
    // the range's end is cleared, so the employee stays employed. A reason is drawn only when a
    // leaving date remains.
    if (dice.chance(10)) {
        const QDate from = qMax(first, e.entered);
        if (from < last) {
            e.left = from.addDays(dice.between(20, int(qMax<qint64>(20, from.daysTo(last)))));
            if (e.left > last)
                e.left = QDate();
        }
        static const QList<QString> reasons = {QStringLiteral("K"), QStringLiteral("AN"),
                                               QStringLiteral("EV"), QStringLiteral("Z")};
        if (e.left.isValid())
            e.leavingReason = dice.pick(reasons);
    }
    // Amounts are in cents: apprentices 750.00–1250.00, workers 14.50–26.00 per hour, salaried
    // staff 2100.00–7200.00.
    if (e.kind == QLatin1String("Lehrl."))
        e.monthlyCents = dice.between(75000, 125000);
    else if (e.kind == QLatin1String("Arb."))
        e.monthlyCents = dice.between(1450, 2600); // per hour
    else
        e.monthlyCents = dice.between(210000, 720000);
    return e;
}

// Count and rate are in hundredths and cents; a line with count < 0 gets NULL for both count and
// rate.
struct Line {
    int wageType;
    qint64 countHundredths; // < 0: NULL
    qint64 rateCents;       // < 0 with count NULL: NULL
    qint64 amountCents;
};

// Builds one employee's lines for one month. The first line is the base pay, and several later
// lines are derived from it.
QList<Line> linesOf(Dice &dice, const Employee &e, const QDate &month) {
    QList<Line> lines;
    if (e.kind == QLatin1String("Arb.")) {
        // 14000–17300 hundredths is 140.00–173.00 hours. For example, 15000 × 2000 cents / 100
        // gives 300000 cents.
        const qint64 hours = dice.between(14000, 17300);
        lines.append({101, hours, e.monthlyCents, hours * e.monthlyCents / 100});
    } else {
        lines.append(
            {e.kind == QLatin1String("Lehrl.") ? 105 : 100, 100, e.monthlyCents, e.monthlyCents});
    }
    // For a worker, base is that month's hour pay; for everyone else it is the monthly amount.
    const qint64 base = lines.first().amountCents;
    if (dice.chance(30)) {
        const qint64 hours = dice.between(100, 2400);
        // Each integer division truncates. With base 300000: 300000/173 = 1734, × 3 = 5202, / 2 =
        // 2601 cents.
        const qint64 rate = base / 173 * 3 / 2;
        lines.append({110, hours, rate, hours * rate / 100});
    }
    if (dice.chance(8)) {
        const qint64 hours = dice.between(400, 1600);
        const qint64 rate = base / 173 * 2;
        lines.append({111, hours, rate, hours * rate / 100});
    }
    if (dice.chance(10))
        lines.append({115, dice.between(400, 1600), 1250, 0});
    if (month.month() == 6)
        lines.append({120, 100, base, base});
    if (month.month() == 11)
        lines.append({121, 100, base, base});
    if (dice.chance(12)) {
        const qint64 days = dice.between(1, 6) * 100;
        lines.append({130, days, 2640, days * 2640 / 100});
    }
    if (dice.chance(15)) {
        const qint64 km = dice.between(2000, 120000);
        lines.append({131, km, 42, km * 42 / 100});
    }
    if (dice.chance(5))
        lines.append({140, 100, dice.between(5000, 150000), 0});
    if (dice.chance(4))
        lines.append({150, -1, -1, -dice.between(14400, 96000)});
    if (dice.chance(4)) {
        const qint64 days = dice.between(1, 10) * 100;
        lines.append({180, days, base / 30, days * (base / 30) / 100});
    }
    // Only in the leaving month: a line of 0 to 100.00 days in half-day steps, and in 40% of cases
    // a line worth three times base.
    if (e.left.isValid() && e.left.year() == month.year() && e.left.month() == month.month()) {
        const qint64 days = dice.between(0, 200) * 50;
        lines.append({160, days, base / 22, days * (base / 22) / 100});
        if (dice.chance(40))
            lines.append({170, 300, base, 3 * base});
    }
    // gross includes the negative 150 line. A line still at amount 0 gets count × rate / 100; for
    // example, 800 × 1250 / 100 = 10000.
    qint64 gross = 0;
    for (Line &line : lines) {
        if (line.amountCents == 0)
            line.amountCents = line.countHundredths * line.rateCents / 100;
        gross += line.amountCents;
    }
    // These three lines come from gross, have NULL count and rate, and are added after summing, so
    // they are not part of gross.
    lines.append({200, -1, -1, gross * 2123 / 10000});
    lines.append({210, -1, -1, gross * 370 / 10000});
    lines.append({220, -1, -1, gross * 300 / 10000});
    return lines;
}

// On failure, marks result as failed and stores the driver's message with the first 200 characters
// of the statement.
bool run(QSqlDatabase &db, const QString &statement, DemoResult &result) {
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    result.ok = false;
    result.error = query.lastError().text() + QStringLiteral(" in: ") + statement.left(200);
    return false;
}

// Collects rows and sends them as multi-row inserts.
class Inserter {
public:
    // Buffers value tuples for one table and sends them 500 per statement. The caller must call
    // flush() at the end to send the rest. A false return means the error is already in the shared
    // result.
    Inserter(QSqlDatabase &database, QString tableName, DemoResult &outcome)
        : db(database)
        , table(std::move(tableName))
        , result(outcome) {}
    bool add(const QString &values) {
        rows.append(QLatin1Char('(') + values + QLatin1Char(')'));
        return rows.size() < 500 || flush();
    }
    bool flush() {
        if (rows.isEmpty())
            return true;
        // The buffer is cleared before running, so a failed batch is not sent again.
        const QString statement =
            QStringLiteral("insert into %1 values %2").arg(table, rows.join(QLatin1Char(',')));
        rows.clear();
        return run(db, statement, result);
    }

private:
    QSqlDatabase &db;
    QString table;
    DemoResult &result;
    QStringList rows;
};

// Reads UTF-8 lines of "id;name", skipping blank lines and lines starting with "#". Only the first
// semicolon separates, so later ones stay in the name. The first unreadable line makes the
// function return an empty list and set *error. An empty file returns an empty list with no error.
QList<QPair<int, QString>> readWageTypes(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    QList<QPair<int, QString>> types;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype sep = trimmed.indexOf(QLatin1Char(';'));
        bool number = false;
        const int id = trimmed.left(sep).toInt(&number);
        // Without a separator, left(-1) is the whole line, so a line holding only a number is
        // still refused by the sep check.
        if (sep < 0 || !number) {
            *error = path + QStringLiteral(": unreadable line: ") + trimmed;
            return {};
        }
        types.append({id, trimmed.mid(sep + 1)});
    }
    return types;
}
} // namespace

DemoResult writeDemoPayroll(QSqlDatabase &db, const DemoOptions &options) {
    DemoResult result{true, {}, 0};
    // The period is checked before any table is created.
    if (!isValidPeriod(options.lastPeriod))
        return {false, periodProblem(options.lastPeriod), 0};
    QString error;
    const auto wageTypes = readWageTypes(options.wageTypesFile, &error);
    if (wageTypes.isEmpty())
        return {false, error.isEmpty() ? QStringLiteral("no wage types") : error, 0};

    // The tables are created before the transaction begins.
    const QStringList schema = {
        QStringLiteral("create table DG_Data (DG_ID integer primary key, Name varchar(60) not "
                       "null)"),
        QStringLiteral("create table Lohnart (LA_ID integer primary key, Name varchar(60) not "
                       "null)"),
        QStringLiteral("create table Dienstnehmer (DG_ID integer not null, DN_ID integer not "
                       "null, BV_Nr integer not null, Familienname varchar(40) not null, Vorname "
                       "varchar(40) not null, Svnr varchar(10) not null, GebDat date not null, "
                       "Staatsb varchar(3) not null, Geschlecht char(1) not null, FamSt "
                       "varchar(10) not null, DVerh varchar(10) not null, Eintritt date not "
                       "null, Austritt date, AbmGrd varchar(4), primary key (DG_ID, DN_ID))"),
        QStringLiteral("create table FixLA (DG_ID integer not null, DN_ID integer not null, "
                       "Periode integer not null, LA_ID integer not null, Anzahl decimal(12,2), "
                       "Satz decimal(12,2), Betrag decimal(12,2) not null, Urlaub decimal(6,1) "
                       "not null, DGAnteil decimal(12,2) not null)"),
        QStringLiteral("create index FixLA_Periode on FixLA (Periode, DG_ID, DN_ID)")};
    for (const QString &statement : schema)
        if (!run(db, statement, result))
            return result;
    if (!db.transaction())
        return {false, db.lastError().text(), 0};

    Inserter clientRows(db, QStringLiteral("DG_Data"), result);
    for (const Client &client : clients)
        if (!clientRows.add(QStringLiteral("%1,%2").arg(client.id).arg(quoted(client.name))))
            return result;
    Inserter wageTypeRows(db, QStringLiteral("Lohnart"), result);
    for (const auto &[id, name] : wageTypes)
        if (!wageTypeRows.add(QStringLiteral("%1,%2").arg(id).arg(quoted(name))))
            return result;
    // Clients and wage types are flushed separately, because each Inserter writes only to its own
    // table.
    if (!clientRows.flush() || !wageTypeRows.flush())
        return result;

    Dice dice(options.seed);
    // last is the 1st of the last period's month. With 202403 and 3 months, first is 2024-01-01; a
    // months value below 1 counts as 1.
    const QDate last(options.lastPeriod.left(4).toInt(), options.lastPeriod.mid(4).toInt(), 1);
    const QDate first = last.addMonths(1 - qMax(1, options.months));
    QList<Employee> staff;
    // Employee numbers are counted per client, starting at 1.
    QHash<int, int> nextNumber;
    auto hire = [&](int client) {
        const int number = nextNumber.value(client, 1);
        nextNumber[client] = number + 1;
        staff.append(makeEmployee(dice, client, number, first, last.addMonths(1).addDays(-1)));
    };
    for (int i = 0; i < options.employees; ++i) {
        int roll = dice.below(100);
        int client = clients.last().id;
        for (const Client &c : clients) {
            if (roll < c.share) {
                client = c.id;
                break;
            }
            roll -= c.share;
        }
        hire(client);
    }
    // Only these regular employees are walked month by month; bulk hires come after.
    const int regular = int(staff.size());

    Inserter lineRows(db, QStringLiteral("FixLA"), result);
    // One leave value, 0.0 to 30.0, is drawn per employee and month and repeated on each of that
    // month's lines. A limit of -1 means no limit. Otherwise writing stops, even in the middle of
    // an employee's lines, once result.lines reaches the limit. Wage types 200 and above get a
    // share of 0.
    auto writeLines = [&](const Employee &e, const QDate &month, qint64 limit) {
        const qint64 leave = dice.between(0, 300);
        for (const Line &line : linesOf(dice, e, month)) {
            if (limit >= 0 && result.lines >= limit)
                return true;
            const bool hasCount = line.countHundredths >= 0;
            const qint64 share = line.wageType >= 200 ? 0 : line.amountCents * 2123 / 10000;
            if (!lineRows.add(
                    QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
                        .arg(e.client)
                        .arg(e.number)
                        .arg(month.toString(QStringLiteral("yyyyMM")))
                        .arg(line.wageType)
                        .arg(hasCount ? amount(line.countHundredths) : QStringLiteral("NULL"))
                        .arg(hasCount ? amount(line.rateCents) : QStringLiteral("NULL"))
                        .arg(amount(line.amountCents))
                        .arg(amount(leave, 1))
                        .arg(amount(share))))
                return false;
            ++result.lines;
        }
        return true;
    };
    // An employee counts for a month when the entry is on or before the month's last day and the
    // leaving date, if any, is on or after its first day.
    auto employed = [](const Employee &e, const QDate &month) {
        const QDate monthEnd = month.addMonths(1).addDays(-1);
        return e.entered <= monthEnd && (!e.left.isValid() || e.left >= month);
    };
    for (QDate month = first; month <= last; month = month.addMonths(1))
        for (int i = 0; i < regular; ++i)
            if (employed(staff.at(i), month) && !writeLines(staff.at(i), month, -1))
                return result;

    // Large periods for benchmarks: temporary staff of clients 3 and 999 until the count is
    // reached.
    const qint64 target = options.bulkLines > 0 ? result.lines + options.bulkLines : 0;
    while (result.lines < target) {
        // 70% of bulk hires go to client 3 and the rest to client 999. Each one is made employed
        // through the whole range, but gets lines only for the last month.
        hire(dice.chance(70) ? 3 : 999);
        Employee &e = staff.last();
        e.entered = qMin(e.entered, first);
        e.left = QDate();
        e.leavingReason.clear();
        if (!writeLines(e, last, target))
            return result;
    }
    // The people table is written after the lines so that bulk hires are included.
    if (!lineRows.flush())
        return result;

    Inserter people(db, QStringLiteral("Dienstnehmer"), result);
    for (const Employee &e : std::as_const(staff))
        if (!people.add(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14")
                            .arg(e.client)
                            .arg(e.number)
                            .arg(e.bv)
                            .arg(quoted(e.surname), quoted(e.forename), quoted(e.svnr),
                                 dateLiteral(e.born), quoted(e.citizenship), quoted(e.sex))
                            .arg(quoted(e.maritalStatus), quoted(e.kind), dateLiteral(e.entered),
                                 dateLiteral(e.left), textLiteral(e.leavingReason))))
            return result;
    if (!people.flush())
        return result;
    if (!db.commit())
        return {false, db.lastError().text(), result.lines};
    return result;
}

DemoResult writeDemoPayrollFile(const QString &path, const DemoOptions &options) {
    // A file that exists is removed first, so the tables are always created in an empty database.
    if (QFile::exists(path) && !QFile::remove(path))
        return {false, QStringLiteral("cannot replace %1").arg(path), 0};
    const QString name = QStringLiteral("demo-payroll-writer");
    DemoResult result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            result = {false, db.lastError().text(), 0};
        } else {
            result = writeDemoPayroll(db, options);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}
