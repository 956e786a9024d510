#include "export/kwpexport.h"

#include "export/ExportTexts.h"
#include "export/ProgressMeter.h"

#include "widgets/FittedLayout.h"
#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

kwpexport::kwpexport(QWidget *mainWindow)
    : QWidget(nullptr)
    , fort1(new ProgressMeter(this))
    , OK(new QPushButton(ExportTexts::okButton(), this))
    , mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("kwpexport"));
    fort1->setObjectName(QStringLiteral("fort1"));
    fort1->setMeterName(ExportTexts::meterName());
    OK->setObjectName(QStringLiteral("OK"));
    setWindowTitle(ExportTexts::progressTitle());
    const FittedLayout layout(this);
    QRect meter = layout.twipsRect(360, 240, 6615, 255);
    QRect ok = layout.twipsRect(8160, 240, 1095, 375);
    QSize client(layout.twips(9795), layout.twips(900));
    // On a narrow screen the meter gives way; the button moves along with the right edge.
    const int narrower =
        std::min(client.width() - clientRoom(this).width(), meter.width() - meter.width() / 3);
    if (narrower > 0) {
        meter.setWidth(meter.width() - narrower);
        ok.translate(-narrower, 0);
        client.setWidth(client.width() - narrower);
    }
    setFixedSize(client);
    fort1->setGeometry(meter);
    OK->setGeometry(ok);
    connect(OK, &QPushButton::clicked, this, &kwpexport::OK_Click);
    Form_Load();
}

void kwpexport::setMeterBounds(int lower, int upper) {
    fort1->setUpper(upper);
    fort1->setLower(lower);
}

void kwpexport::setMeterPosition(int position) {
    fort1->setPosition(position);
}

void kwpexport::clearMeter() {
    fort1->clear();
}

void kwpexport::setOkVisible(bool visible) {
    OK->setVisible(visible);
    if (!visible)
        return;
    OK->setFocus();
    // The keyboard comes here from the main window (or from nowhere), not from another
    // window the user went on to meanwhile.
    const QWidget *active = QApplication::activeWindow();
    if (!active || active == this || active == mainWindow_) {
        raise();
        activateWindow();
    }
}

void kwpexport::leave() {
    const bool hadKeyboard = isActiveWindow();
    hide();
    if (hadKeyboard && mainWindow_ && mainWindow_->isVisible())
        mainWindow_->activateWindow();
}

void kwpexport::Form_Load() {
    // Only at creation: later runs find the window where it was last, wherever the main
    // window went since.
    if (!mainWindow_)
        return;
    const QPoint corner = mainWindow_->frameGeometry().topLeft();
    const FittedLayout layout(this);
    move(corner.x() + layout.twips(200), corner.y() + layout.twips(1000));
    keepOnScreen(this);
}

void kwpexport::OK_Click() {
    OK->hide();
    leave();
}

void kwpexport::closeEvent(QCloseEvent *event) {
    event->ignore();
    // Once the run is over the close box does what OK does.
    if (!OK->isHidden())
        OK_Click();
}

void kwpexport::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        if (!OK->isHidden()) {
            OK_Click();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}
