/*
 * Finds where a top-level window may lie from its screen's available area and its frame, and moves
 * windows back inside it. windowFrame prefers the measured frame of a shown window, then the
 * margins its platform window reports, and only then an estimate built from the style's title bar
 * height and the font.
 */
#include "widgets/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QRect availableArea(const QWidget *window) {
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a fixed 1024 by 768 area at the origin is returned.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QMargins windowFrame(const QWidget *window) {
    if (window->isVisible() && window->frameGeometry() != window->geometry()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        return {inner.left() - outer.left(), inner.top() - outer.top(),
                outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    }
    if (const QWindow *handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    const int border = 8;
    const int title =
        std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                 window->fontMetrics().height() * 3 / 2 + 8);
    return {border, title + border, border, border};
}

QSize clientRoom(const QWidget *window) {
    return availableArea(window).marginsRemoved(windowFrame(window)).size();
}

void keepOnScreen(QWidget *window) {
    const QRect area = availableArea(window);
    const QMargins frame = windowFrame(window);
    QRect outer(window->pos(), window->size().grownBy(frame));
    if (!window->testAttribute(Qt::WA_Moved) && !window->isVisible()) {
        // A window up to three quarters of the area in both directions stays where the system puts
        // it; 900 wide on a 1200 area passes, since 3600 <= 3600.
        if (outer.width() * 4 <= area.width() * 3 && outer.height() * 4 <= area.height() * 3)
            return;
        outer.moveCenter(area.center());
    }
    // max is applied last, so a window wider than the area has its left edge on the area's.
    outer.moveLeft(std::max(std::min(outer.left(), area.right() - outer.width() + 1), area.left()));
    outer.moveTop(std::max(std::min(outer.top(), area.bottom() - outer.height() + 1), area.top()));
    if (outer.topLeft() != window->pos())
        window->move(outer.topLeft());
}
