/*
 * Shows the control totals of the current selection in a separate window, and keeps one such
 * window per main window through a controller. The window reads database, query text and selection
 * through the Source callbacks at each refresh, so it sums what the main window holds at that
 * moment. The controller creates the window on the first open and refreshes it on each open. It
 * also refreshes it whenever the preview changes while it is visible. The window deletes itself on
 * close, so the guarded pointer falls back to null and the next open builds a new one.
 */
#include "export/PreviewTotalsWindow.h"

#include "export/EarlierRuns.h"
#include "export/ExportTexts.h"
#include "export/PreviewTotals.h"
#include "export/ReadingWindow.h"
#include "gateway/ErpServer.h"
#include "widgets/ListGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

PreviewTotalsWindow::PreviewTotalsWindow(Source source, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , source_(std::move(source))
    , heading_(new QLabel(this))
    , list_(new ListGrid(this)) {
    setObjectName(QStringLiteral("Summen"));
    setWindowTitle(ExportTexts::totalsCaption());
    setAttribute(Qt::WA_DeleteOnClose);
    heading_->setObjectName(QStringLiteral("heading"));
    heading_->setWordWrap(true);
    heading_->setBuddy(list_);
    list_->setObjectName(QStringLiteral("totals"));
    list_->setAccessibleName(ExportTexts::totalsListName());
    const QStringList headings = ExportTexts::totalsHeadings();
    // One width per heading, in order. The first two columns hold client and wage type as text and
    // stay left, while the three counts and sums align right.
    const int widths[] = {60, 50, 50, 120, 140};
    for (int column = 0; column < headings.size(); ++column)
        list_->addColumn(headings[column], widths[column],
                         column < 2 ? ListGridModel::Left : ListGridModel::Right);
    auto *refreshButton = new QPushButton(ExportTexts::reloadButton(), this);
    refreshButton->setObjectName(QStringLiteral("reload"));
    auto *close = new QPushButton(ExportTexts::closeButton(), this);
    close->setObjectName(QStringLiteral("close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(refreshButton);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    fitToScreen(this, QSize(list_->fittingSize(12, true).width() + 24, 420));

    connect(refreshButton, &QPushButton::clicked, this, &PreviewTotalsWindow::refresh);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    addWindowKeys(this, [this] { refresh(); });
    setTabOrder(list_, refreshButton);
    setTabOrder(refreshButton, close);
    list_->setFocus();
}

bool PreviewTotalsWindow::refresh() {
    const ExportSelection selection = source_.selection();
    const QString clients = selectedClients(selection.clientKeyList).join(QStringLiteral(", "));
    // The export reads its rows from the database: a second statement waits for its end.
    if (source_.server && source_.server->isBusy()) {
        heading_->setText(ExportTexts::totalsDuringExport());
        return false;
    }
    const PreviewTotals sums = computePreviewTotals(source_.database(), source_.query(), selection);
    ListGridModel &grid = list_->grid();
    // The grid is emptied before the outcome is known, so a failed refresh shows its reason in the
    // heading and no totals of an earlier selection.
    grid.clear();
    if (!sums.ok) {
        heading_->setText(
            ExportTexts::totalsFailed(selection.period, clients, sums.message, sums.details));
        return false;
    }
    QList<TotalsRow> rows = sums.totals.rows();
    TotalsRow total = sums.totals.totalRow();
    // The grand total row is listed last, with its client cell replaced by the grand-total label.
    total.client = ExportTexts::grandTotal();
    rows << total;
    for (const TotalsRow &row : std::as_const(rows))
        addGridRow(grid, {row.client, row.wageType, row.lines, row.count, row.amount});
    heading_->setText(ExportTexts::totalsHeading(
        selection.period, clients, QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    return true;
}

PreviewTotalsController::PreviewTotalsController(QWidget *mainWindow,
                                                 PreviewTotalsWindow::Source source)
    : mainWindow_(mainWindow)
    , source_(std::move(source)) {}

void PreviewTotalsController::open() {
    if (!window_)
        window_ = new PreviewTotalsWindow(source_, mainWindow_);
    // Refreshed before showing, so a reused window never shows the totals of an earlier selection.
    window_->refresh();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void PreviewTotalsController::previewChanged() {
    if (window_ && window_->isVisible())
        window_->refresh();
}
