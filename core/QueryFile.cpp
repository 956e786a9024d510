/*
 * Reads the export query file and turns it into a runnable statement. The file's bytes are decoded
 * with decodeWindowsText() and every line ending is rewritten as CR LF. substituteQuery() checks
 * the period, then replaces the first occurrence of each placeholder.
 */
#include "core/QueryFile.h"

#include "core/PayrollTexts.h"

#include "core/Period.h"
#include "gateway/ServerCharset.h"

#include <QFile>

// CR LF, a lone CR and a lone LF each end a line, and every line, the last included, gets CR LF.
// So "a\nb" becomes "a\r\nb\r\n", "a\r\n" stays as it is, and empty text stays empty.
QString normaliseQueryLines(const QString &raw) {
    QString text;
    text.reserve(raw.size() + raw.size() / 20 + 2);
    qsizetype start = 0;
    const qsizetype n = raw.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && raw.at(end) != QLatin1Char('\r') && raw.at(end) != QLatin1Char('\n'))
            ++end;
        text += QStringView(raw).mid(start, end - start);
        text += QLatin1String("\r\n");
        // A CR directly followed by LF counts as one ending, not as an empty line between them.
        if (end < n && raw.at(end) == QLatin1Char('\r') && end + 1 < n &&
            raw.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return text;
}

QueryFileText readQueryFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, {}, QStringLiteral("%1: %2").arg(path, file.errorString())};
    const QByteArray bytes = file.readAll();
    // Reading can fail after the file has opened, so the device's error is checked as well.
    if (file.error() != QFileDevice::NoError)
        return {false, {}, QStringLiteral("%1: %2").arg(path, file.errorString())};
    return {true, normaliseQueryLines(decodeWindowsText(bytes)), {}};
}

namespace {
bool replaceFirst(QString &text, QLatin1StringView placeholder, const QString &value) {
    const qsizetype at = text.indexOf(placeholder);
    if (at < 0)
        return false;
    text.replace(at, placeholder.size(), value);
    return true;
}
} // namespace

Statement substituteQuery(const QString &query, const QString &period, const QString &clientKeys) {
    const QString problem = periodProblem(period);
    // An invalid period stops the build before any placeholder is touched.
    if (!problem.isEmpty())
        return {false, {}, {problem + PayrollTexts::noDataRead()}};
    QString text = query;
    for (const auto &[placeholder, value] :
         {std::pair{QLatin1StringView(periodPlaceholder), period},
          std::pair{QLatin1StringView(clientPlaceholder), clientKeys}}) {
        // Only the first occurrence is replaced. A missing placeholder gives the German text for
        // users and a short technical one.
        if (!replaceFirst(text, placeholder, value))
            return {false,
                    {},
                    {PayrollTexts::placeholderMissing(QLatin1String(queryFileName), placeholder),
                     QStringLiteral("placeholder %1 missing").arg(placeholder)}};
    }
    return {true, text, {}};
}
