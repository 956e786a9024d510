/*
 * Wraps a ListGridModel in a table view that selects one whole row at a time and allows no
 * editing. A check column is toggled by a click or by Space through toggleMark, never by the
 * delegate. The model's check-column API and columnAt number columns from 1, while Qt indexes
 * count from 0, so each crossing adds or subtracts one. Row height follows the font, and
 * fittingSize adds frame, header, columns and rows to size the grid for a given row count.
 */
#include "widgets/ListGrid.h"

#include "widgets/FittedLayout.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {
// Paints a check cell as its mark ("✔") rather than as a check box, and leaves clicks and
// keys to the grid, which ticks the whole cell.
class MarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Clearing the indicator keeps the base class from drawing a check box for the check-state
        // role.
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    }
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &,
                     const QModelIndex &) override {
        // Returning false for every event stops the delegate from toggling anything itself; the
        // clicked signal reaches toggleMark, so one click flips the mark once.
        return false;
    }
};
} // namespace

ListGrid::ListGrid(QWidget *parent)
    : QTableView(parent)
    , rowsModel(new ListGridModel(this)) {
    setModel(rowsModel);
    setItemDelegate(new MarkDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Four pixels over the font height leave room around the text; changeEvent recomputes this
    // after a font change.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(true);
    // Tab leaves the grid for the window's next control; the arrows move within it.
    setTabKeyNavigation(false);
    connect(this, &QAbstractItemView::clicked, this, &ListGrid::toggleMark);
}

void ListGrid::addColumn(const QString &heading, int width, int alignment) {
    rowsModel->addColumn(heading, width, alignment);
    // The new column is the last one, so its 0-based index is the count less one; its design width
    // is scaled through FittedLayout.
    setColumnWidth(rowsModel->columnCountOfGrid() - 1, FittedLayout(this).designPixels(width));
}

int ListGrid::selectedRow() const {
    const QModelIndex current = selectionModel()->currentIndex();
    // A current index can outlive clearSelection, so its row counts only if it is also selected;
    // otherwise the result is -1.
    return current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex())
               ? current.row()
               : -1;
}

void ListGrid::setSelectedRow(int row) {
    // Out-of-range rows, -1 included, clear the selection instead.
    if (row < 0 || row >= rowsModel->rows()) {
        clearSelection();
        return;
    }
    selectRow(row);
}

int ListGrid::rowAt(const QPoint &viewportPoint) const {
    return indexAt(viewportPoint).row();
}

int ListGrid::columnAt(const QPoint &viewportPoint) const {
    const QModelIndex index = indexAt(viewportPoint);
    // Cells count from 1 here and 0 means no cell, whereas rowAt returns -1 for such a point.
    return index.isValid() ? index.column() + 1 : 0;
}

QSize ListGrid::fittingSize(int rows, bool verticalScrollBar) const {
    int width = 2 * frameWidth();
    for (int column = 0; column < rowsModel->columnCountOfGrid(); ++column)
        width += columnWidth(column);
    if (verticalScrollBar)
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Example: frame 1, header 20, rows of 17 and 5 rows give a height of 2 + 20 + 85 = 107; no
    // horizontal scroll bar is counted.
    const int height = 2 * frameWidth() + horizontalHeader()->sizeHint().height() +
                       rows * verticalHeader()->defaultSectionSize();
    return {width, height};
}

void ListGrid::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QTableView::changeEvent(event);
}

void ListGrid::toggleMark(const QModelIndex &index) {
    const int column = index.column() + 1;
    // An invalid index gives column 0, and the validity test rejects it anyway.
    if (!index.isValid() || column != rowsModel->checkColumn())
        return;
    rowsModel->setChecked(index.row(), column, !rowsModel->isChecked(index.row(), column));
}

void ListGrid::keyPressEvent(QKeyEvent *event) {
    const int column = rowsModel->checkColumn();
    const QModelIndex current = currentIndex();
    // Space toggles the current row's check cell whichever column has focus, turning the 1-based
    // check column back into a 0-based index; a check column of 0 skips this.
    if (event->key() == Qt::Key_Space && column > 0 && current.isValid()) {
        toggleMark(rowsModel->index(current.row(), column - 1));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
