/*
 * Lists the export journals of one folder, and shows, prints or saves as PDF the protocol of the
 * run chosen in the list. reload reads the folder into runs_ and fills the grid row by row in the
 * same order, so a grid row number is also the index into runs_; chosenRun relies on that.
 * Selection changes call showChosen, which renders the protocol and enables print and PDF only for
 * readable runs. The controller keeps at most one window, which deletes itself on close.
 */
#include "export/ProtocolsWindow.h"

#include "common/UserMessages.h"
#include "core/Session.h"
#include "export/ExportJournal.h"
#include "export/ExportTexts.h"
#include "export/JournalKeys.h"
#include "export/ProtocolDocument.h"
#include "export/ProtocolPrint.h"
#include "export/ReadingWindow.h"
#include "widgets/ListGrid.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#ifdef KWP_PRINT_SUPPORT
#include <QPrintDialog>
#include <QPrinter>
#endif

namespace {

QString pdfName(const JournalRun &run) {
    // The journal's name without its last suffix: e.g. "a.b.log" becomes "a.b.pdf".
    return QFileInfo(run.path).completeBaseName() + QStringLiteral(".pdf");
}
} // namespace

ProtocolsWindow::ProtocolsWindow(QString directory, UserMessages &messages, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , directory_(std::move(directory))
    , messages_(messages)
    , folder_(new QLabel(this))
    , list_(new ListGrid(this))
    , protocol_(new QTextBrowser(this))
    , printButton_(new QPushButton(ExportTexts::printButton(), this))
    , pdfButton_(new QPushButton(ExportTexts::pdfButton(), this)) {
    setObjectName(QStringLiteral("Exportprotokolle"));
    setWindowTitle(ExportTexts::protocolsCaption());
    setAttribute(Qt::WA_DeleteOnClose);

    list_->setObjectName(QStringLiteral("runs"));
    list_->setAccessibleName(ExportTexts::runsListName());
    for (const auto &[heading, width] : ExportTexts::runsColumns())
        list_->addColumn(heading, width);
    folder_->setObjectName(QStringLiteral("folder"));
    folder_->setBuddy(list_);
    folder_->setWordWrap(true);
    protocol_->setObjectName(QStringLiteral("protocol"));
    protocol_->setAccessibleName(ExportTexts::protocolViewName());
    // Links in the protocol are not followed when clicked, so the shown protocol stays in the
    // view.
    protocol_->setOpenLinks(false);
    printButton_->setObjectName(QStringLiteral("print"));
    pdfButton_->setObjectName(QStringLiteral("pdf"));
    auto *reloadButton = new QPushButton(ExportTexts::reloadButton(), this);
    reloadButton->setObjectName(QStringLiteral("reload"));
    auto *close = new QPushButton(ExportTexts::closeButton(), this);
    close->setObjectName(QStringLiteral("close"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(printButton_);
    buttons->addWidget(pdfButton_);
    buttons->addStretch();
    buttons->addWidget(reloadButton);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(folder_);
    layout->addWidget(list_, 2);
    layout->addWidget(protocol_, 3);
    layout->addLayout(buttons);
    fitToScreen(this, QSize(list_->fittingSize(8, true).width() + 24, 640));

    // A member, so another function can be put in its place. An empty answer leaves the PDF
    // unwritten; see pdfClicked.
    askPdfPath = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, ExportTexts::pdfDialogCaption(), suggested,
                                            ExportTexts::pdfFilter());
    };
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ProtocolsWindow::showChosen);
    connect(printButton_, &QPushButton::clicked, this, &ProtocolsWindow::printClicked);
    connect(pdfButton_, &QPushButton::clicked, this, &ProtocolsWindow::pdfClicked);
    connect(reloadButton, &QPushButton::clicked, this, &ProtocolsWindow::reload);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    addWindowKeys(this, [this] { reload(); });
    setTabOrder(list_, protocol_);
    setTabOrder(protocol_, printButton_);
    setTabOrder(printButton_, pdfButton_);
    setTabOrder(pdfButton_, reloadButton);
    setTabOrder(reloadButton, close);
    // Reading comes after the connections, so the first choice of a run already shows its
    // protocol.
    reload();
    list_->setFocus();
}

void ProtocolsWindow::reload() {
    // The chosen run is taken by path from the old list before runs_ is replaced, since row
    // numbers may shift.
    const QString chosen = chosenRun() ? chosenRun()->path : QString();
    // One run more than listed is asked for only to learn whether there are more. E.g. 2001 runs
    // come back, the last one is dropped, 2000 are listed and the folder line says there are more.
    runs_ = journalsIn(directory_, listedRuns + 1);
    const bool more = runs_.size() > listedRuns;
    if (more)
        runs_.removeLast();
    folder_->setText(
        ExportTexts::protocolsFolder(QDir::toNativeSeparators(directory_), runs_.size(), more));
    ListGridModel &grid = list_->grid();
    grid.clear();
    for (const JournalRun &run : std::as_const(runs_)) {
        // An unreadable journal has no head values to tell it by, so its outcome carries the file
        // name.
        addGridRow(grid,
                   {shownJournalTime(run.headValue(JournalKeys::begun())), run.user(),
                    run.headValue(JournalKeys::workstation()), run.headValue(JournalKeys::period()),
                    run.headValue(JournalKeys::clients()),
                    run.state == JournalRun::State::Unreadable
                        ? run.outcome() + QStringLiteral(" (") + run.fileName() + QLatin1Char(')')
                        : run.outcome(),
                    run.recordsTaken()});
    }
    // Falls back to the first row when the earlier run is gone or none was chosen.
    int again = 0;
    for (int i = 0; i < runs_.size(); ++i)
        if (runs_[i].path == chosen)
            again = i;
    // With no runs, -1 clears the selection, and showChosen then shows the no-runs text with both
    // buttons off.
    chooseRun(runs_.isEmpty() ? -1 : again);
}

const JournalRun *ProtocolsWindow::chosenRun() const {
    const int row = list_->selectedRow();
    // The selected row may be -1 or beyond the list; that case yields nullptr instead of an index
    // into runs_.
    return row >= 0 && row < runs_.size() ? &runs_[row] : nullptr;
}

void ProtocolsWindow::chooseRun(int row) {
    list_->setSelectedRow(row);
    // The protocol is shown here directly, not only through the selection signal: after a reload
    // the row number may stay the same while the run behind it changed.
    showChosen();
}

void ProtocolsWindow::showChosen() {
    const JournalRun *run = chosenRun();
    protocol_->setHtml(run ? protocolHtml(*run) : ExportTexts::noRuns());
    printButton_->setEnabled(run && run->state != JournalRun::State::Unreadable);
    pdfButton_->setEnabled(printButton_->isEnabled());
}

void ProtocolsWindow::print(QPagedPaintDevice &device) const {
    if (const JournalRun *run = chosenRun())
        printProtocol(*run, device);
}

bool ProtocolsWindow::savePdf(const QString &path) {
    const JournalRun *run = chosenRun();
    if (!run)
        return false;
    const Result<void> written = writeProtocolPdf(*run, path);
    // A failed write is told to the user here, so callers only need the returned flag.
    if (!written)
        messages_.tell(written.failure().text);
    return written.ok();
}

void ProtocolsWindow::pdfClicked() {
    const JournalRun *run = chosenRun();
    if (!run)
        return;
    const QString path =
        askPdfPath(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                       .filePath(pdfName(*run)));
    if (!path.isEmpty())
        savePdf(path);
}

void ProtocolsWindow::printClicked() {
    const JournalRun *run = chosenRun();
    if (!run)
        return;
#ifdef KWP_PRINT_SUPPORT
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(protocolTitle(*run));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(ExportTexts::printDialogCaption());
    if (dialog.exec() == QDialog::Accepted)
        printProtocol(*run, printer);
#else
    // Without Qt's print support (a Windows build without it) the system's PDF viewer prints.
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(pdfName(*run));
    // The PDF lands in the temporary folder under the journal's name. Opening is tried only after
    // a successful write, since savePdf has already told the user of a failed one.
    if (savePdf(path) && !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        messages_.tell(ExportTexts::pdfNotOpened(QDir::toNativeSeparators(path)));
#endif
}

ProtocolsController::ProtocolsController(QWidget *mainWindow, const Session &session)
    : mainWindow_(mainWindow)
    , session_(session) {}

void ProtocolsController::open() {
    // An open window only reads its folder anew; a new one reads it in its constructor.
    if (window_)
        window_->reload();
    else
        window_ = new ProtocolsWindow(ExportJournal::directoryOf(session_), session_.messages(),
                                      mainWindow_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}
