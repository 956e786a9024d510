#include "app/FMStart.h"

#include "app/MainWindowTexts.h"

#include "core/ClientKeys.h"
#include "core/PayrollLists.h"
#include "core/PayrollStartup.h"
#include "core/PayrollTexts.h"
#include "core/Period.h"
#include "core/Preview.h"
#include "core/Session.h"
#include "core/WindowCaption.h"
#include "export/ExportTexts.h"
#include "widgets/FittedLayout.h"
#include "widgets/ListGrid.h"
#include "widgets/ScreenFit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>

FMStart::FMStart(Session &programSession, const PayrollSource &source, QWidget *parent)
    : QMainWindow(parent)
    , session(programSession)
    , payrollSource(source)
    , server{[] { return true; }, [] {}}
    , endProgram([](int code) { QCoreApplication::exit(code); }) {
    setObjectName(QStringLiteral("FMStart"));
    setWindowTitle(QLatin1String(designCaption));
    buildMenu();
    buildControls();
}

void FMStart::setServerHooks(ServerHooks hooks) {
    server = std::move(hooks);
}

void FMStart::setEndProgram(std::function<void(int)> end) {
    endProgram = std::move(end);
}

void FMStart::buildMenu() {
    QMenu *datei = menuBar()->addMenu(MainWindowTexts::fileMenu());
    datei->setObjectName(QStringLiteral("Datei"));
    QAction *mLogin = datei->addAction(MainWindowTexts::loginEntry());
    mLogin->setObjectName(QStringLiteral("mLogin"));
    // The runs' protocols, beside the entries the window always had.
    QAction *protocols = datei->addAction(MainWindowTexts::protocolsEntry());
    protocols->setObjectName(QStringLiteral("mProtokolle"));
    datei->addSeparator()->setObjectName(QStringLiteral("nil"));
    QAction *beenden = datei->addAction(MainWindowTexts::endEntry());
    beenden->setObjectName(QStringLiteral("Beenden"));

    QMenu *mparam = menuBar()->addMenu(MainWindowTexts::parametersMenu());
    mparam->setObjectName(QStringLiteral("mparam"));
    QAction *mlart = mparam->addAction(MainWindowTexts::wageTypesEntry());
    mlart->setObjectName(QStringLiteral("mlart"));

    QMenu *hilfe = menuBar()->addMenu(MainWindowTexts::helpMenu());
    hilfe->setObjectName(QStringLiteral("Hilfe"));
    QAction *hilfeUeber = hilfe->addAction(MainWindowTexts::aboutEntry());
    hilfeUeber->setObjectName(QStringLiteral("HilfeUeber"));

    connect(mLogin, &QAction::triggered, this, &FMStart::loginRequested);
    connect(protocols, &QAction::triggered, this, &FMStart::protocolsRequested);
    connect(beenden, &QAction::triggered, this, &QWidget::close);
    connect(mlart, &QAction::triggered, this, &FMStart::wageTypesRequested);
    connect(hilfeUeber, &QAction::triggered, this, &FMStart::aboutRequested);
}

void FMStart::buildControls() {
    auto *area = new QWidget(this);
    setCentralWidget(area);
    // Drawn in twips for an 8-point dialog font, widened in proportion for a wider one.
    const FittedLayout layout(area);

    auto *label2 = new QLabel(MainWindowTexts::clientsLabel(), area);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(layout.twipsRect(120, 240, 855, 255));

    mandant = new ListGrid(area);
    mandant->setObjectName(QStringLiteral("mandant"));
    mandant->setAccessibleName(MainWindowTexts::clientsName());
    mandant->setGeometry(layout.twipsRect(840, 240, 4695, 975));
    mandant->addColumn(MainWindowTexts::clientNumberHeading(), 30, ListGridModel::Centred);
    mandant->addColumn(MainWindowTexts::clientHeading(), 250, ListGridModel::Left);
    mandant->addColumn(QString(), 25, ListGridModel::Centred);
    mandant->grid().setCheckColumn(clientMarkColumn);
    label2->setBuddy(mandant);

    auto *label1 = new QLabel(MainWindowTexts::periodLabel(), area);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(layout.twipsRect(5880, 240, 615, 255));

    periode = new QComboBox(area);
    periode->setObjectName(QStringLiteral("periode"));
    periode->setEditable(true);
    periode->setInsertPolicy(QComboBox::NoInsert);
    // A typed period is used exactly as typed: no completion from the list, and Return does
    // not take it as a choice from the list (only a choice refreshes the preview).
    periode->setCompleter(nullptr);
    periode->lineEdit()->installEventFilter(this);
    // Named by what it is, not by the period it shows.
    periode->setAccessibleName(MainWindowTexts::periodName());
    periode->lineEdit()->setAccessibleName(MainWindowTexts::periodName());
    label1->setBuddy(periode);
    periode->setGeometry(layout.twipsRect(6600, 240, 975, 315));
    // A wider font than the layout was drawn for must not cut off the six digits of a period.
    periode->setMinimumContentsLength(6);
    periode->resize(qMax(periode->width(), periode->minimumSizeHint().width()), periode->height());

    exportButton = new QPushButton(MainWindowTexts::exportButton(), area);
    exportButton->setObjectName(QStringLiteral("export"));
    exportButton->setGeometry(layout.twipsRect(8640, 240, 1335, 375));

    // The totals of what "Export" would send, for the comparison before it: in the free room
    // below the period, beside the designed controls.
    totals = new QPushButton(ExportTexts::totalsButton(), area);
    totals->setObjectName(QStringLiteral("totals"));
    totals->setGeometry(layout.twipsRect(6600, 720, 975, 375));

    Command1 = new QPushButton(MainWindowTexts::endButton(), area);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(layout.twipsRect(8640, 720, 1335, 375));

    list1 = new ListGrid(area);
    list1->setObjectName(QStringLiteral("list1"));
    list1->setAccessibleName(MainWindowTexts::previewName());
    list1->setGeometry(layout.twipsRect(240, 1320, 9855, 5895));
    for (const PreviewColumn &column : designedPreviewColumns())
        list1->addColumn(column.heading, column.width, column.alignment);

    area->setFixedSize(layout.twips(10515), layout.twips(7380));
    giveWayToScreen(layout, {label1, periode}, {exportButton, Command1});
    adjustSize();
    keepOnScreen(this);

    connect(exportButton, &QPushButton::clicked, this,
            [this] { emit exportRequested(previewRecords_); });
    connect(totals, &QPushButton::clicked, this, &FMStart::totalsRequested);
    connect(Command1, &QPushButton::clicked, this, &FMStart::endAtOnce);
    connect(&mandant->grid(), &ListGridModel::markChanged, this, &FMStart::selectionChanged);
    connect(periode, &QComboBox::activated, this, &FMStart::selectionChanged);
}

void FMStart::giveWayToScreen(const FittedLayout &layout, const QList<QWidget *> &period,
                              const QList<QWidget *> &buttons) {
    QWidget *area = centralWidget();
    const QSize room = clientRoom(this) - QSize(0, menuBar()->sizeHint().height());
    int tooWide = std::max(0, area->width() - room.width());
    const int tooTall = std::max(0, area->height() - room.height());
    if (tooWide == 0 && tooTall == 0)
        return;
    // The controls above the preview stay whole; they draw closer where there is room between
    // them: the buttons towards the period, then both towards the clients, then the right
    // margin narrows. The preview gives way, down to a few rows.
    const auto take = [&tooWide](int space) {
        const int taken = std::min(tooWide, space);
        tooWide -= taken;
        return taken;
    };
    const int buttonsLeft = take(layout.twips(8640 - 7575 - 120));
    const int periodLeft = take(layout.twips(5880 - 5535 - 120));
    const int margin = take(layout.twips(10515 - 9975 - 240));
    for (QWidget *button : buttons)
        button->move(button->x() - buttonsLeft - periodLeft, button->y());
    for (QWidget *widget : period)
        widget->move(widget->x() - periodLeft, widget->y());
    const int narrower = buttonsLeft + periodLeft + margin;
    const int fewestRows = list1->fittingSize(3, false).height();
    const int shorter = std::min(tooTall, std::max(0, list1->height() - fewestRows));
    list1->resize(list1->width() - narrower, list1->height() - shorter);
    area->setFixedSize(area->width() - narrower, area->height() - shorter);
}

bool FMStart::Form_Load() {
    if (!server.serverLogin()) {
        Form_Unload();
        return false;
    }
    setWindowTitle(mainWindowCaption(session.server().logon()));

    if (const Result<void> opened = openPayroll(session, payrollSource); !opened)
        return failStartup(opened.failure());

    const PayrollList periods = readPeriods(session.adocon().database());
    if (!periods.ok)
        return failStartup({PayrollTexts::periodsNotRead(), periods.error});
    periode->clear();
    periode->addItems(periods.rows);

    const Result<QStringList> clientRows = readListedClients(session);
    if (!clientRows)
        return failStartup(clientRows.failure());
    ListGridModel &clientList = mandant->grid();
    clientList.clear();
    for (const QString &row : *clientRows) {
        clientList.addRow(row);
        clientList.setChecked(clientList.rows() - 1, clientMarkColumn, true);
    }

    ListGridModel &preview = list1->grid();
    for (int column : {4, 7, 11})
        preview.setColumnAlignment(column, ListGridModel::Centred);
    for (int column = 13; column <= 18; ++column)
        preview.setColumnAlignment(column, ListGridModel::Right);

    periode->setEditText(defaultPeriod(session.today()));
    list1->addColumn(MainWindowTexts::insuranceNumberHeading(), 120);

    if (const Result<qint64> first = fillPreview(); !first)
        return failStartup(first.failure());
    ready = true;
    return true;
}

Result<qint64> FMStart::fillPreview() {
    const Result<qint64> filled =
        FillList(session, list1->grid(), periode->currentText(), clientKeyList(mandant->grid()));
    if (filled)
        previewRecords_ = *filled;
    return filled;
}

bool FMStart::refresh1() {
    const Result<qint64> filled = fillPreview();
    if (filled)
        emit previewRefreshed();
    else
        session.messages().tell(filled.failure().text + MainWindowTexts::previewKept(), QString(),
                                filled.failure().details);
    return filled.ok();
}

void FMStart::selectionChanged() {
    if (!ready)
        return;
    // The export reads its rows from adocon still; a second statement on that connection
    // (which SQL Server's driver refuses) waits until the run has ended.
    if (session.server().isBusy()) {
        previewBehind = true;
        return;
    }
    refresh1();
}

ExportSelection FMStart::exportSelection() const {
    return {clientKeyList(mandant->grid()), periode->currentText()};
}

void FMStart::setExportButtonVisible(bool visible) {
    if (!visible && focusWidget() == exportButton) {
        // Hidden, the button would hand the keyboard to "Beenden", and the next Space would end
        // the program without log-off. The preview takes it, where keys change nothing.
        list1->setFocus(Qt::OtherFocusReason);
        focusParked = true;
    }
    exportButton->setVisible(visible);
    if (visible && focusParked) {
        focusParked = false;
        // Back to the button that started the run, unless the user went elsewhere meanwhile.
        if (focusWidget() == list1)
            exportButton->setFocus(Qt::OtherFocusReason);
    }
}

void FMStart::exportEnded() {
    if (unloadAfterExport) {
        unloadAfterExport = false;
        server.serverLogout();
        session.adocon().close();
        return;
    }
    if (!previewBehind || ended)
        return;
    previewBehind = false;
    refresh1();
}

bool FMStart::failStartup(const Failure &failure) {
    if (!failure.text.isEmpty())
        session.messages().tell(failure.text + MainWindowTexts::programEnds(), QString(),
                                failure.details);
    server.serverLogout();
    session.adocon().close();
    ended = true;
    return false;
}

void FMStart::Form_Unload() {
    if (ended)
        return;
    ended = true;
    // A running export waits in the message loop between two records, its rows still open on
    // adocon: told that the program ends, it stops there, and the log-off and the closing of
    // adocon follow once it has returned (exportEnded()).
    if (session.server().isBusy()) {
        unloadAfterExport = true;
        endProgram(0);
        return;
    }
    server.serverLogout();
    session.adocon().close();
    endProgram(0);
}

bool FMStart::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && watched == periode->lineEdit()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void FMStart::closeEvent(QCloseEvent *event) {
    event->accept();
    Form_Unload();
}

void FMStart::endAtOnce() {
    // The button leaves without logging off and without closing the database.
    ended = true;
    endProgram(0);
}
