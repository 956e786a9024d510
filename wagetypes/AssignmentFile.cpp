/*
 * Writes and reads the assignment backup: entries become escaped key;value lines between a head
 * line and a count line. Parsing checks the head, the count line and the final line end before it
 * takes any entry; parseEntry splits each line at unescaped semicolons and undoes escape, and any
 * failure empties the result and names the file's line.
 */
#include "wagetypes/AssignmentFile.h"

#include "wagetypes/WageTypeTexts.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace AssignmentFile {

namespace {
const QString head = WageTypeTexts::backupHead();
const QString lastLinePrefix = WageTypeTexts::backupLastLinePrefix();

// Control characters become \x with two hex digits, a tab (9) as \x09, so a newline never splits
// an entry and parse can cut the text at each line end.
void escape(const QString &text, QString &out) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(';')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.unicode() < 32 || c.unicode() == 127) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
}

// One entry line, or why it is none.
Result<Entry> parseEntry(const QString &raw) {
    QString fields[2];
    int field = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char(';')) {
            // A second unescaped separator would make a third field, which the format does not
            // allow.
            if (++field > 1)
                return Failure{WageTypeTexts::backupTwoSeparators()};

            continue;
        }
        if (c != QLatin1Char('\\')) {
            fields[field] += c;
            continue;
        }
        // A backslash at the very end sees a null character and falls through to the bad-escape
        // failure.
        const QChar next = i + 1 < raw.size() ? raw.at(i + 1) : QChar();
        if (next == QLatin1Char('\\') || next == QLatin1Char(';')) {
            fields[field] += next;
            ++i;
            continue;
        }
        bool ok = false;
        const uint code = next == QLatin1Char('x') ? raw.mid(i + 2, 2).toUInt(&ok, 16) : 0;
        // The size test catches a \x cut short by the line's end, where fewer than two characters
        // remain.
        if (!ok || raw.mid(i + 2, 2).size() != 2)
            return Failure{WageTypeTexts::backupBadEscape()};

        fields[field] += QChar(char16_t(code));
        // Together with the loop's step this skips the backslash, the x and both hex digits.
        i += 3;
    }
    if (field != 1)
        return Failure{WageTypeTexts::backupNoSeparator()};

    if (fields[0].isEmpty())
        return Failure{WageTypeTexts::backupEmptyKey()};

    return Entry{fields[0], fields[1]};
}
} // namespace

QString line(const QString &key, const QString &value) {
    QString out;
    escape(key, out);
    out += QLatin1Char(';');
    escape(value, out);
    return out;
}

QString text(const QList<Entry> &entries) {
    QString out = head + QLatin1Char('\n');
    for (const Entry &entry : entries)
        out += line(entry.key, entry.value) + QLatin1Char('\n');
    return out + lastLinePrefix + QString::number(entries.size()) + QLatin1Char('\n');
}

Parsed parse(const QString &text) {
    Parsed parsed;
    // Every failure clears the entries and leaves ok false, so no part of a bad file is used.
    const auto fail = [&parsed](const QString &why) {
        parsed.failure = Failure{why};
        parsed.entries.clear();
        return parsed;
    };
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &raw : lines)
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
    // A leading byte-order mark is dropped before the head is compared.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    if (text.trimmed().isEmpty())
        return fail(WageTypeTexts::backupEmpty(head));
    if (lines.first() != head)
        return fail(WageTypeTexts::backupForeign(head));
    // A whole file ends with its last line and that line's end.
    static const QRegularExpression countLine(
        QStringLiteral("^%1(\\d{1,9})$").arg(QRegularExpression::escape(lastLinePrefix)));
    // The text must end with a line end, leaving an empty last element, and the element before it
    // is the count line; head, count line and that empty element need at least three.
    const QRegularExpressionMatch count = lines.size() >= 3 && lines.last().isEmpty()
                                              ? countLine.match(lines.at(lines.size() - 2))
                                              : QRegularExpressionMatch();
    if (!count.hasMatch())
        return fail(WageTypeTexts::backupCut(lastLinePrefix + QLatin1Char('N')));

    QSet<QString> seen;
    // Entry lines lie between head and count line, and n + 1 is the line's number in the file. For
    // head, k;v, count line and final line end, split gives four elements and only n = 1 is read.
    for (qsizetype n = 1; n < lines.size() - 2; ++n) {
        if (lines.at(n).isEmpty())
            continue;
        const Result<Entry> entry = parseEntry(lines.at(n));
        if (!entry)
            return fail(WageTypeTexts::backupLine(n + 1, entry.failure().text));
        if (seen.contains(entry->key))
            return fail(
                WageTypeTexts::backupLine(n + 1, WageTypeTexts::backupKeyTwice(entry->key)));
        seen.insert(entry->key);
        parsed.entries.append(*entry);
    }
    const qsizetype named = count.captured(1).toLongLong();
    if (named != parsed.entries.size())
        return fail(WageTypeTexts::backupCountDiffers(named, parsed.entries.size()));
    parsed.ok = true;
    return parsed;
}

} // namespace AssignmentFile
