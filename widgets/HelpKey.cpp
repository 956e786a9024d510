/*
 * Installs one application-wide event filter for as long as the object lives and turns an
 * unmodified F1 key press on any widget into openGuide. A guide path that is not a regular file,
 * or one the open callback refuses, is reported through the shared message sink.
 */
#include "widgets/HelpKey.h"

#include "widgets/WidgetTexts.h"

#include "common/UserMessages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

HelpKey::HelpKey(QString guide, UserMessages &messages)
    : open([](const QUrl &url) { return QDesktopServices::openUrl(url); })
    , guide_(std::move(guide))
    , messages_(messages) {
    qApp->installEventFilter(this);
}

HelpKey::~HelpKey() {
    qApp->removeEventFilter(this);
}

bool HelpKey::openGuide() {
    if (QFileInfo(guide_).isFile() && open(QUrl::fromLocalFile(guide_)))
        return true;
    messages_.tell(WidgetTexts::helpNotOpened(guide_));
    return false;
}

bool HelpKey::eventFilter(QObject *watched, QEvent *event) {
    // A key press reaches the window system's window first, then the focus widget: once.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        openGuide();
        // The press is consumed even when opening failed, so no widget also acts on F1.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
