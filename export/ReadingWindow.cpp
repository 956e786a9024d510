/*
 * Helpers shared by the export's reading windows, for grid rows, keys and window size.
 */
#include "export/ReadingWindow.h"

#include "core/ListGridModel.h"
#include "widgets/ScreenFit.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

void addGridRow(ListGridModel &grid, const QStringList &cells) {
    // The row is added with an empty first cell, and the given cells go into columns 1 onward, so
    // cells[0] lands in column 1.
    grid.addRow(QString());
    const int row = grid.rows() - 1;
    for (int column = 0; column < cells.size(); ++column)
        grid.setCellText(row, column + 1,
                         QString(cells[column]).replace(QLatin1Char(';'), QLatin1Char(',')));
}

void addWindowKeys(QWidget *window, const std::function<void()> &reload) {
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), window), &QShortcut::activated,
                     window, &QWidget::close);
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F5), window), &QShortcut::activated, window,
                     reload);
}

void fitToScreen(QWidget *window, const QSize &wanted) {
    // Clamps each side to the room the screen gives: e.g. 900 by 640 with 800 by 600 free becomes
    // 800 by 600.
    window->resize(wanted.boundedTo(clientRoom(window)));
    keepOnScreen(window);
}
