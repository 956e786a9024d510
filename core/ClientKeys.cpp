/*
 * Builds the client key list for SQL, always ending in 1000, from marked client rows, row texts or
 * a command-line option.
 */
#include "core/ClientKeys.h"

#include "core/ListGridModel.h"
#include "gateway/GetPiece.h"

QString clientKeyList(const QStringList &numbers) {
    QString keys;
    for (const QString &number : numbers)
        keys += number + QStringLiteral(", ");
    // Each number gets a trailing ", " so 1000 closes the list: 3 and 999 give "3, 999, 1000".
    return keys + QStringLiteral("1000");
}

bool namesClients(const QString &keys) {
    return keys != clientKeyList(QStringList());
}

QStringList markedClientNumbers(const ListGridModel &mandant) {
    QStringList numbers;
    for (int row = 0; row < mandant.rows(); ++row)
        if (mandant.isChecked(row, clientMarkColumn))
            numbers.append(mandant.cellText(row, 1));
    return numbers;
}

QString clientKeyList(const ListGridModel &mandant) {
    return clientKeyList(markedClientNumbers(mandant));
}

QStringList clientNumbers(const QStringList &rows) {
    QStringList numbers;
    for (const QString &row : rows)
        numbers.append(GetPiece(row, QLatin1Char(';'), 1));
    return numbers;
}

bool parseClientNumbers(const QString &option, QStringList &numbers) {
    numbers.clear();
    // Empty parts are skipped, so "3,,999" gives 3 and 999; a failure leaves the numbers accepted
    // so far.
    for (const QString &part : option.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString number = part.trimmed();
        if (number.isEmpty() || !std::all_of(number.begin(), number.end(), [](QChar c) {
                // QChar::isDigit also accepts digits of other scripts; the code below 128 keeps
                // ASCII only.
                return c.isDigit() && c.unicode() < 128;
            }))
            return false;
        numbers.append(number);
    }
    return true;
}
