/*
 * Keeps the wage-type rows in rows_ next to the grid model: rows_ holds each row's key, name and
 * unread bits, and the model holds the shown text plus the assignment value as hidden text. load
 * and loadWageTypes fill both through readWageTypes and fillGrid, and drop and setValue edit one
 * row in both. save checks every line, writes the kept rows, and then removeUnwanted lists the
 * stored nodes through listStored and deletes or prunes the rest. Row indexes are shared by rows_
 * and the model, so the two must change together.
 */
#include "wagetypes/WageTypeSheet.h"

#include "core/Conversions.h"
#include "core/ListGridModel.h"
#include "core/PayrollQuery.h"
#include "gateway/ErpServer.h"
#include "gateway/GetPiece.h"
#include "wagetypes/Categories.h"
#include "wagetypes/WageTypeTexts.h"

#include <QSet>

namespace {
const QChar backQuote(u'`');
// A lone back-quote is an empty count joined to an empty amount, which is the value of a row
// without an assignment.
const QString noAssignment = QStringLiteral("`");

// A cell of a row text must not carry the grid's separator.
QString cellOf(const QString &text) {
    // For example "Lohn; Zulage" becomes "Lohn, Zulage", so a key or a name cannot add a cell to
    // the row text.
    QString cell = text;
    return cell.replace(QLatin1Char(';'), QLatin1Char(','));
}

QString failureDetails(const ServerAnswer &answer) {
    const LineFailure &failure = answer.failure();
    return failure.details.isEmpty() ? failure.text
                                     : failure.text + QLatin1Char(' ') + failure.details;
}
} // namespace

WageTypeSheet::WageTypeSheet(ListGridModel &lalist)
    : lalist_(lalist) {}

QString WageTypeSheet::rowText(const Row &row, const QString &value) const {
    // Field n is piece n of the value split at back-quotes, shown as its category name, or the
    // unread marker when that field's bit is set. For the value "3`7" the count cell shows the
    // name of "3" and the amount cell the name of "7".
    const auto field = [&](int n, quint8 unreadBit) {
        return (row.unread & unreadBit) ? WageTypeTexts::unreadCell()
                                        : categoryNameOf(GetPiece(value, backQuote, n));
    };
    return cellOf(row.key) + QLatin1Char(';') + cellOf(row.name) + QLatin1Char(';') +
           field(1, CountUnread) + QLatin1Char(';') + field(2, AmountUnread);
}

bool WageTypeSheet::readWageTypes(const QSqlDatabase &db, UserMessages &messages) {
    // Both are cleared first, so a failed read leaves the sheet and the grid empty. rows_ is
    // replaced only after every row has been read without error.
    rows_.clear();
    lalist_.clear();
    PayrollQuery query(db);
    if (!query.exec(QStringLiteral("select * from Lohnart order by LA_ID"))) {
        messages.show(UserMessage{QString(), WageTypeTexts::queryFailed(), query.error()});
        return false;
    }
    ValueConverter general;
    QList<Row> rows;
    // Column 0 is the key. The name comes from column 1 when the table has one; otherwise it is
    // empty.
    while (query.next())
        rows.append({general.general(query.value(0)),
                     query.columnCount() > 1 ? general.general(query.value(1)) : QString(), 0});
    if (!query.error().isEmpty()) {
        messages.show(UserMessage{QString(), WageTypeTexts::queryFailed(), query.error()});
        return false;
    }
    rows_ = std::move(rows);
    return true;
}

void WageTypeSheet::fillGrid(const QList<QString> &values) {
    // values must hold one entry per row, indexed like rows_. The hidden texts are set row by row
    // after setRows has put the rows in place.
    QList<QString> texts;
    texts.reserve(rows_.size());
    for (qsizetype i = 0; i < rows_.size(); ++i)
        texts.append(rowText(rows_.at(i), values.at(i)));
    lalist_.setRows(std::move(texts));
    for (int i = 0; i < rows(); ++i)
        lalist_.setHiddenText(i, values.at(i));
}

bool WageTypeSheet::loadWageTypes(const QSqlDatabase &db, UserMessages &messages) {
    if (!readWageTypes(db, messages))
        return false;
    // Every row gets the empty assignment, so no row is marked unread.
    fillGrid(QList<QString>(rows_.size(), noAssignment));
    return true;
}

bool WageTypeSheet::load(const QSqlDatabase &db, ErpServer &server, UserMessages &messages) {
    rows_.clear();
    lalist_.clear();
    // The percent check comes first, and loading goes on only when the answer is exactly "1".
    const ServerAnswer check = server.ServerExecute(AssignmentLines::percentCheck());
    if (!check.ok()) {
        messages.show(
            UserMessage{QString(), WageTypeTexts::percentUnanswered(), failureDetails(check)});
        return false;
    }
    if (*check != QLatin1String("1")) {
        messages.show(UserMessage{QString(), WageTypeTexts::percentNotSet(), QString()});
        return false;
    }
    if (!readWageTypes(db, messages))
        return false;

    QList<QString> values;
    values.reserve(rows_.size());
    QStringList unread;
    for (Row &row : rows_) {
        QString fields[2];
        for (int f = 0; f < 2; ++f) {
            const ServerAnswer answer = server.ServerExecute(AssignmentLines::read(row.key, f + 1));
            if (answer.ok()) {
                fields[f] = *answer;
                continue;
            }
            // While the connection is still open, a failed read only marks that field unread and
            // leaves it empty. A lost connection abandons loading: rows_ is cleared, and the grid
            // is still empty because fillGrid has not run yet.
            if (!server.isOpen()) {
                rows_.clear();
                messages.show(UserMessage{QString(), WageTypeTexts::connectionLost(),
                                          failureDetails(answer)});
                return false;
            }
            // A failed count read gives unread 1, a failed amount read gives 2, and both failures
            // give 3.
            row.unread |= f == 0 ? CountUnread : AmountUnread;
        }
        if (row.unread)
            unread.append(row.key);
        values.append(fields[0] + backQuote + fields[1]);
    }
    fillGrid(values);
    if (!unread.isEmpty())
        messages.show(UserMessage{QString(), WageTypeTexts::unread(unread), QString()});
    return true;
}

QString WageTypeSheet::key(int row) const {
    // A row out of range, including -1 from rowOfKey, gives an empty key.
    return row >= 0 && row < rows() ? rows_.at(row).key : QString();
}

QString WageTypeSheet::value(int row) const {
    return lalist_.hiddenText(row);
}

int WageTypeSheet::rowOfKey(const QString &key) const {
    for (int i = 0; i < rows(); ++i)
        if (rows_.at(i).key == key)
            return i;
    return -1;
}

QStringList WageTypeSheet::unreadKeys() const {
    QStringList keys;
    for (const Row &row : rows_)
        if (row.unread)
            keys.append(row.key);
    return keys;
}

QString WageTypeSheet::listingLine(int row) const {
    return lalist_.rowText(row) + QLatin1Char(';') + value(row);
}

void WageTypeSheet::drop(int row, int column, const QString &number, const QString &name) {
    // Rows outside the sheet are ignored, and so is every column except 3 and 4.
    if (row < 0 || row >= rows() || (column != CountColumn && column != AmountColumn))
        return;
    lalist_.setCellText(row, column, name);
    const QString old = value(row);
    // The new value keeps the other field and drops any piece after the second: old "3`7`x" with
    // "9" dropped on the count gives "9`7". Only the unread bit of that field is cleared, so a row
    // with unread 3 becomes 2 and counts as read only after both fields are dropped.
    const QString count = GetPiece(old, backQuote, 1);
    const QString amount = GetPiece(old, backQuote, 2);
    if (column == CountColumn) {
        lalist_.setHiddenText(row, number + backQuote + amount);
        rows_[row].unread &= ~CountUnread;
    } else {
        lalist_.setHiddenText(row, count + backQuote + number);
        rows_[row].unread &= ~AmountUnread;
    }
}

void WageTypeSheet::setValue(int row, const QString &value) {
    if (row < 0 || row >= rows())
        return;
    // Unlike drop, this clears both unread bits and stores the value whole, extra pieces included.
    rows_[row].unread = 0;
    lalist_.setCellText(row, CountColumn, categoryNameOf(GetPiece(value, backQuote, 1)));
    lalist_.setCellText(row, AmountColumn, categoryNameOf(GetPiece(value, backQuote, 2)));
    lalist_.setHiddenText(row, value);
}

bool WageTypeSheet::save(ErpServer &server, UserMessages &messages) {
    // Every node to keep is written before anything is removed, so that a failure at any
    // line leaves each wage type with its old or its new assignment.
    for (int i = 0; i < rows(); ++i) {
        const QString assignment = value(i);
        // This first pass only asks lineProblem about each line that would be sent. Its skip rules
        // match those of the second loop, so exactly the lines that will be sent are checked.
        if (rows_.at(i).unread || assignment == noAssignment)
            continue;
        const QString problem =
            server.lineProblem(AssignmentLines::write(rows_.at(i).key, assignment));
        if (!problem.isEmpty()) {
            messages.show(UserMessage{
                QString(), WageTypeTexts::valueCannotTravel(rows_.at(i).key, problem), QString()});
            return false;
        }
    }
    QSet<QString> keep;
    QSet<QString> written;
    int writtenCount = 0;
    for (int i = 0; i < rows(); ++i) {
        const Row &row = rows_.at(i);
        // An unread row stays on the server unchanged: it goes into keep but not into written, so
        // its children are not pruned either.
        if (row.unread) {
            keep.insert(row.key);
            continue;
        }
        const QString assignment = value(i);
        // A cleared row is neither written nor kept, so removeUnwanted deletes its node.
        if (assignment == noAssignment)
            continue;
        const ServerAnswer answer =
            server.ServerExecute(AssignmentLines::write(row.key, assignment));
        if (!answer.ok()) {
            messages.show(UserMessage{QString(), WageTypeTexts::writeFailed(row.key, writtenCount),
                                      failureDetails(answer)});
            return false;
        }
        keep.insert(row.key);
        written.insert(row.key);
        // writtenCount is the number of wage types stored before a failing one; the failure
        // message reports it.
        ++writtenCount;
    }
    return removeUnwanted(server, messages, keep, written);
}

Result<WageTypeSheet::StoredNodes> WageTypeSheet::listStored(ErpServer &server) {
    StoredNodes stored;
    QString after;
    // The listing comes in batches. The first request is flagged, and each later request starts
    // after the last key of the previous batch, until a batch reports no more. Whether the top
    // node has a value is taken from the first batch only.
    for (bool first = true;; first = false) {
        const ServerAnswer answer = server.ServerExecute(AssignmentLines::listNodes(after, first));
        if (!answer.ok())
            return Failure{failureDetails(answer)};
        const AssignmentLines::NodeBatch batch = AssignmentLines::NodeBatch::parse(*answer);
        if (!batch.ok)
            return Failure{WageTypeTexts::badListing()};
        if (first)
            stored.topHasValue = batch.topHasValue;
        stored.nodes.append(batch.nodes);
        if (!batch.more)
            return stored;
        after = batch.nodes.last().key;
    }
}

bool WageTypeSheet::removeUnwanted(ErpServer &server, UserMessages &messages,
                                   const QSet<QString> &keep, const QSet<QString> &written) {
    const Result<StoredNodes> stored = listStored(server);
    if (!stored) {
        messages.show(
            UserMessage{QString(), WageTypeTexts::cleanupFailed(), stored.failure().text});
        return false;
    }
    QStringList unwanted;
    QStringList prune;
    // Nodes not in keep are killed. Kept nodes that were written by this save and have children
    // get their children pruned. The nodes of unread rows are left whole.
    for (const AssignmentLines::Node &node : stored->nodes) {
        if (!keep.contains(node.key))
            unwanted.append(node.key);
        else if (node.hasChildren && written.contains(node.key))
            prune.append(AssignmentLines::pruneChildren(node.key));
    }
    // Kills are sent first, then prunes, then the clearing of the top value; the first failing
    // line stops the rest.
    QStringList lines = AssignmentLines::killKeys(unwanted) + prune;
    if (stored->topHasValue)
        lines.append(AssignmentLines::clearTopValue());
    for (const QString &line : lines) {
        const ServerAnswer answer = server.ServerExecute(line);
        if (!answer.ok()) {
            messages.show(
                UserMessage{QString(), WageTypeTexts::cleanupFailed(), failureDetails(answer)});
            return false;
        }
    }
    return true;
}
