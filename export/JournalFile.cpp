/*
 * Reads and writes export journals, which are semicolon-separated UTF-8 files of section, field
 * and value records. readJournal reads the bytes up to a size cap, decodes them strictly and
 * splits the records, honouring quotes. It then checks the heading record and the format marker,
 * collects the head, totals and end, and sets the state from the final line break and the last end
 * field. journalsIn and journalsOf pick files by name pattern, newest first, and read each one.
 * journalLine quotes fields so that splitRecords reads them back unchanged.
 */
#include "export/JournalFile.h"

#include "export/ExportTexts.h"
#include "export/JournalKeys.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtNumeric>

#include <algorithm>
#include <functional>

namespace {
constexpr qint64 journalSizeLimit = 16 * 1024 * 1024;

// How many records the journal's "Ungewiss" names: "Zeile 120" one, "Zeile 120 bis 300" the
// records from the first to the last.
qint64 uncertainRecords(const QString &value) {
    // The expression is static, so it is compiled once.
    static const QRegularExpression range(QStringLiteral(R"(^Zeile (\d+) bis (\d+)$)"));
    const QRegularExpressionMatch match = range.match(value);
    if (!match.hasMatch())
        return 1;
    // A journal from elsewhere may name any numbers: one beyond qint64 reads as 0, and a span
    // too wide to count counts as the one record a run can have in doubt.
    qint64 span = 0;
    // "Zeile 120 bis 300" gives 300 − 120 + 1 = 181 records. A reversed range such as "Zeile 300
    // bis 120" gives −179, which qMax raises to 1.
    if (qSubOverflow(match.captured(2).toLongLong(), match.captured(1).toLongLong(), &span) ||
        qAddOverflow(span, qint64(1), &span))
        return 1;
    return qMax<qint64>(1, span);
}

// The first field of that name wins. A missing field and an empty value both give an empty text.
QString valueOf(const JournalRun::Fields &fields, const QString &name) {
    for (const auto &[field, value] : fields)
        if (field == name)
            return value;
    return QString();
}

// The bytes of a journal file: a regular file of at most 16 MiB. A folder entry that is a
// device, a pipe or a huge file is no journal and is never read to its end.
bool readBytes(const QString &path, QByteArray &bytes, QString &error) {
    if (!QFileInfo(path).isFile()) {
        error = ExportTexts::journalNotAFile();
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // As much as the file holds, up to one byte past the limit: read() reserves what it may read.
    bytes = file.read(qMin<qint64>(file.size(), journalSizeLimit) + 1);
    if (bytes.size() > journalSizeLimit) {
        error = ExportTexts::journalTooLarge();
        return false;
    }
    return true;
}

QList<QStringList> splitRecords(QString text) {
    // A leading byte order mark is dropped, so the first field can equal the column name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote is one quote and a single quote closes the field.
            // Semicolons and line breaks there belong to the field.
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += text[++i];
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            // A quote may open mid-field, and the text before it stays: ab"c;d" reads as the one
            // field abc;d.
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            fields << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            fields << field;
            records << fields;
            fields.clear();
            field.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    // A last line without a line break is still kept. A trailing line break adds no empty record,
    // and an empty text gives no records.
    if (!field.isEmpty() || !fields.isEmpty())
        records << (fields << field);
    return records;
}

// The names of the folder's regular files that match, newest first: the names begin with the
// run's start.
QStringList journalNames(const QString &directory, const QStringList &patterns) {
    QStringList names = QDir(directory).entryList(patterns, QDir::Files, QDir::Name);
    // A link to a device passes the folder's filter: only regular files are journals.
    names.removeIf(
        [&directory](const QString &name) { return !QFileInfo(QDir(directory), name).isFile(); });
    // The names are sorted in descending text order.
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

QList<JournalRun> readAll(const QString &directory, const QStringList &names) {
    QList<JournalRun> runs;
    for (const QString &name : names)
        runs << readJournal(QDir(directory).filePath(name));
    return runs;
}

const QString namePattern = QStringLiteral("[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]_*");
} // namespace

QString JournalRun::headValue(const QString &field) const {
    return valueOf(head, field);
}

QString JournalRun::endValue(const QString &field) const {
    return valueOf(end, field);
}

// trimmed() keeps a missing id or name from leaving a stray blank; with both missing the result is
// empty.
QString JournalRun::user() const {
    return (headValue(JournalKeys::userId()) + QLatin1Char(' ') +
            headValue(JournalKeys::userName()))
        .trimmed();
}

QString JournalRun::fileName() const {
    return QFileInfo(path).fileName();
}

QString JournalRun::outcome() const {
    switch (state) {
    case State::Ended:
        return endValue(JournalKeys::outcome());
    case State::Unended:
        return ExportTexts::runUnended();
    case State::Cut:
        return ExportTexts::runCut(problem);
    case State::Unreadable:
        return ExportTexts::runUnreadable(problem);
    }
    // Reached only for a value outside the enum.
    return QString();
}

QString JournalRun::recordsTaken() const {
    QString taken = endValue(JournalKeys::recordsTaken());
    const QString uncertain = endValue(JournalKeys::uncertain());
    // The suffix appears only when the end has a non-empty "Ungewiss" field.
    if (!uncertain.isEmpty())
        taken += ExportTexts::uncertainSuffix(uncertainRecords(uncertain));
    return taken;
}

bool JournalRun::completed() const {
    // Only an Ended run whose outcome text equals the completed word counts.
    return state == State::Ended && outcome() == ExportTexts::outcomeCompleted();
}

bool JournalRun::mayHaveLeftRecords() const {
    switch (state) {
    case State::Unended:
    case State::Cut:
        return true;
    case State::Unreadable:
        return false;
    case State::Ended:
        break;
    }
    // A "Zeilen übernommen" value that is no number reads as 0.
    return completed() || endValue(JournalKeys::linesTaken()).toLongLong() > 0 ||
           !endValue(JournalKeys::uncertain()).isEmpty();
}

QList<QStringList> readJournalRecords(const QString &path) {
    QByteArray bytes;
    QString why;
    // The reason is discarded; the caller gets no records.
    if (!readBytes(path, bytes, why))
        return {};
    // fromUtf8 replaces invalid bytes rather than failing, unlike readJournal's strict decoder.
    return splitRecords(QString::fromUtf8(bytes));
}

JournalRun readJournal(const QString &path) {
    JournalRun run;
    run.path = path;
    QByteArray bytes;
    if (!readBytes(path, bytes, run.problem))
        return run;
    // Any invalid UTF-8 byte leaves the run Unreadable.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        run.problem = ExportTexts::journalNotUtf8();
        return run;
    }
    const QList<QStringList> records = splitRecords(text);
    // value(n) gives an empty text for a field the record lacks, so short records still read.
    const auto field = [](const QStringList &record, int n) { return record.value(n); };
    // The first record must be exactly the three column names; an extra field fails too.
    if (records.isEmpty() ||
        records[0] != QStringList{JournalKeys::sectionColumn(), JournalKeys::fieldColumn(),
                                  JournalKeys::valueColumn()}) {
        run.problem = ExportTexts::notAJournal();
        return run;
    }
    bool ended = false;
    bool afterHead = false;
    for (const QStringList &record : records) {
        // splitRecords gives every record at least one field, so index 0 exists.
        const QString &section = record[0];
        if (section == JournalKeys::headSection()) {
            run.head.append({field(record, 1), field(record, 2)});
        } else if (section == JournalKeys::totalSection() ||
                   section == JournalKeys::grandTotalSection()) {
            const TotalsRow total{field(record, 1), field(record, 2), field(record, 3),
                                  field(record, 4), field(record, 5)};
            if (section == JournalKeys::totalSection())
                run.totals.append(total);
            else
                run.grandTotal = total;
            afterHead = true;
        } else if (section == JournalKeys::endSection()) {
            run.end.append({field(record, 1), field(record, 2)});
            // Only the last "Ende" record decides. A record after "Ende;Ende" clears ended again.
            ended = field(record, 1) == JournalKeys::endedAt();
            afterHead = true;
        } else if (section == JournalKeys::totalsHeadingSection()) {
            afterHead = true;
        }
    }
    // The format is checked after the scan. On a mismatch the state stays Unreadable with this
    // problem.
    if (run.headValue(JournalKeys::format()) != JournalKeys::formatMarker()) {
        run.problem = ExportTexts::journalOtherFormat();
        return run;
    }
    // A missing final line break makes the run Cut even when the end field was written.
    if (!text.endsWith(QLatin1Char('\n'))) {
        run.state = JournalRun::State::Cut;
        run.problem = ExportTexts::journalEndsMidLine();
    } else if (ended) {
        run.state = JournalRun::State::Ended;
    } else if (afterHead) {
        run.state = JournalRun::State::Cut;
        run.problem = ExportTexts::journalEndPartly();
    } else {
        run.state = JournalRun::State::Unended;
        run.problem = ExportTexts::journalNeverEnded();
    }
    return run;
}

QList<JournalRun> journalsIn(const QString &directory, int count) {
    QStringList names = journalNames(directory, {namePattern + QStringLiteral("_P*_F*.csv")});
    // The names are newest first, so mid(0, count) keeps the newest count files.
    if (count >= 0)
        names = names.mid(0, count);
    return readAll(directory, names);
}

QList<JournalRun> journalsOf(const QString &directory, const QString &period,
                             const QString &company) {
    const QString stem =
        namePattern +
        QStringLiteral("_P%1_F%2").arg(journalNamePart(period), journalNamePart(company));
    // Both the plain stem and the stem with a digit suffix are matched.
    return readAll(directory, journalNames(directory, {stem + QStringLiteral(".csv"),
                                                       stem + QStringLiteral("_[0-9]*.csv")}));
}

QString journalNamePart(const QString &text) {
    QString part;
    // Only the first 24 characters count, and non-ASCII letters become "_": "Müller & Co" gives
    // "M_ller___Co".
    for (const QChar c : text.left(24))
        part += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
    // An empty text gives "_", so the name never has an empty part.
    return part.isEmpty() ? QStringLiteral("_") : part;
}

QByteArray journalLine(const QStringList &fields) {
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ';';
        const QString &field = fields[i];
        // Blanks at a field's ends are quoted so that they are visibly part of the value.
        const bool quote = field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"')) ||
                           field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')) ||
                           field.startsWith(QLatin1Char(' ')) || field.endsWith(QLatin1Char(' '));
        if (!quote) {
            out += field.toUtf8();
            continue;
        }
        QString doubled = field;
        // Doubling the quotes matches splitRecords, which reads "" inside quotes as one quote.
        doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
        out += '"' + doubled.toUtf8() + '"';
    }
    return out;
}

QString shownJournalTime(const QString &time) {
    const QDateTime parsed = QDateTime::fromString(time, JournalKeys::timeFormat());
    // A text that does not parse as a journal time is returned unchanged.
    return parsed.isValid() ? parsed.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : time;
}
