/*
 * Holds a list grid for Qt views, with each row kept as one ";"-separated text in RowTexts.
 * findCell locates a column's piece on request: on UTF-8 bytes for reading and on a QString for
 * editing. Hidden texts and check bits are side lists that stay empty until first used and are
 * then sized to the row count. addRow extends these side lists and setRows discards them. Public
 * methods take 1-based columns, while the Qt overrides take 0-based ones and add one.
 */
#include "core/ListGridModel.h"

#include "core/PayrollTexts.h"

namespace {
qsizetype nextSeparator(QStringView text, qsizetype from) {
    return text.indexOf(u';', from);
}
qsizetype nextSeparator(QByteArrayView text, qsizetype from) {
    return text.indexOf(';', from);
}

// The cell's place in the row text: [start, end) of the column-th piece (1-based). In UTF-8 as
// in UTF-16 no other character holds the unit of ";".
template <typename Text> bool findCell(Text text, int column, qsizetype *start, qsizetype *end) {
    // Walks column minus one separators, then ends the piece at the next one or at the text's end.
    // With "a;b;c", column 2 gives [2,3) and column 3 gives [4,5). Column 4 fails, and "a;" with
    // column 2 gives the empty piece [2,2).
    if (column < 1)
        return false;
    qsizetype from = 0;
    for (int c = 1; c < column; ++c) {
        const qsizetype sep = nextSeparator(text, from);
        if (sep < 0)
            return false;
        from = sep + 1;
    }
    const qsizetype sep = nextSeparator(text, from);
    *start = from;
    *end = sep < 0 ? text.size() : sep;
    return true;
}
} // namespace

ListGridModel::ListGridModel(QObject *parent)
    : QAbstractTableModel(parent) {}

void ListGridModel::addColumn(const QString &heading, int width, int alignment) {
    const int at = int(columns.size());
    beginInsertColumns(QModelIndex(), at, at);
    columns.append({heading, width, alignment});
    endInsertColumns();
}

QString ListGridModel::columnHeading(int column) const {
    return column >= 1 && column <= columns.size() ? columns.at(column - 1).heading : QString();
}

int ListGridModel::columnWidth(int column) const {
    return column >= 1 && column <= columns.size() ? columns.at(column - 1).width : 0;
}

int ListGridModel::columnAlignment(int column) const {
    return column >= 1 && column <= columns.size() ? columns.at(column - 1).alignment : Left;
}

void ListGridModel::setColumnAlignment(int column, int alignment) {
    if (column < 1 || column > columns.size())
        return;
    columns[column - 1].alignment = alignment;
    if (!texts.isEmpty())
        emit dataChanged(index(0, column - 1), index(int(texts.size()) - 1, column - 1),
                         {Qt::TextAlignmentRole});
}

// Goes through setRows, so clearing is one model reset that also drops hidden texts and marks.
void ListGridModel::clear() {
    setRows(RowTexts());
}

// Side lists are extended only when already in use. This keeps them at the row count, while an
// empty list still means none set.
void ListGridModel::addRow(const QString &text) {
    const int at = int(texts.size());
    beginInsertRows(QModelIndex(), at, at);
    texts.append(text);
    if (!hidden.isEmpty())
        hidden.append(QString());
    if (!checkBits.isEmpty())
        checkBits.append(0);
    endInsertRows();
}

void ListGridModel::setRows(const QList<QString> &rows) {
    RowTexts compact;
    for (const QString &row : rows)
        compact.append(row);
    setRows(std::move(compact));
}

// The reset discards hidden texts and check marks, so these must be set after the rows are filled.
void ListGridModel::setRows(RowTexts rows) {
    beginResetModel();
    texts = std::move(rows);
    hidden.clear();
    checkBits.clear();
    endResetModel();
}

QString ListGridModel::cellText(int row, int column) const {
    if (!validRow(row))
        return {};
    const QByteArrayView text = texts.utf8(row);
    qsizetype start = 0;
    qsizetype end = 0;
    if (!findCell(text, column, &start, &end))
        return {};
    return QString::fromUtf8(text.sliced(start, end - start));
}

// Appends ";" until the column exists: row "a" with column 3 becomes "a;;", then the empty piece
// [3,3) is replaced.
void ListGridModel::setCellText(int row, int column, const QString &cell) {
    if (!validRow(row) || column < 1)
        return;
    QString text = texts.text(row);
    qsizetype start = 0;
    qsizetype end = 0;
    while (!findCell(QStringView(text), column, &start, &end))
        text += QLatin1Char(';');
    text.replace(start, end - start, cell);
    texts.replace(row, text);
    emit dataChanged(index(row, 0), index(row, qMax(0, int(columns.size()) - 1)));
}

QString ListGridModel::rowText(int row) const {
    return validRow(row) ? texts.text(row) : QString();
}

QString ListGridModel::hiddenText(int row) const {
    return validRow(row) && row < hidden.size() ? hidden.at(row) : QString();
}

void ListGridModel::setHiddenText(int row, const QString &text) {
    if (!validRow(row))
        return;
    if (hidden.isEmpty())
        hidden.resize(texts.size());
    hidden[row] = text;
}

// Bit n of a row's word is column n, so columns 1 to 63 fit and bit 0 stays unused. Rows beyond
// checkBits, including all rows before the first mark, read as unchecked.
bool ListGridModel::isChecked(int row, int column) const {
    if (!validRow(row) || column < 1 || column > 63 || row >= checkBits.size())
        return false;
    return checkBits.at(row) & (quint64(1) << column);
}

// The early return on an unchanged state makes the XOR below a flip to the wanted value and avoids
// signals without a change.
void ListGridModel::setChecked(int row, int column, bool checked) {
    if (!validRow(row) || column < 1 || column > 63 || isChecked(row, column) == checked)
        return;
    if (checkBits.isEmpty())
        checkBits.resize(texts.size());
    checkBits[row] ^= quint64(1) << column;
    const QModelIndex cell = index(row, column - 1);
    emit dataChanged(cell, cell, {Qt::CheckStateRole, Qt::DisplayRole});
    emit markChanged(row, column, checked);
}

// Emits no change notification, so views refresh the column only on their next data request.
void ListGridModel::setCheckColumn(int column) {
    checkableColumn = column;
}

int ListGridModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(texts.size());
}

int ListGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(columns.size());
}

// In the check column the display shows a mark or nothing instead of the cell's text.
QVariant ListGridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const int column = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
        if (column == checkableColumn)
            return isChecked(index.row(), column) ? QStringLiteral("\u2714") : QString();
        return cellText(index.row(), column);
    // A check cell is a check box to screen readers, announced as checked or not, and named in
    // words rather than by the mark's character.
    case Qt::CheckStateRole:
        if (column != checkableColumn)
            return {};
        return isChecked(index.row(), column) ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole:
        if (column != checkableColumn)
            return {};
        return isChecked(index.row(), column) ? PayrollTexts::marked() : PayrollTexts::notMarked();
    // Unknown alignment values fall back to left; every cell is centred vertically.
    case Qt::TextAlignmentRole: {
        const int a = columnAlignment(column);
        const Qt::Alignment h = a == Right     ? Qt::AlignRight
                                : a == Centred ? Qt::AlignHCenter
                                               : Qt::AlignLeft;
        return int(h | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

Qt::ItemFlags ListGridModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() + 1 == checkableColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// Only horizontal display headers exist; the 0-based section maps to the 1-based column.
QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return columnHeading(section + 1);
}
