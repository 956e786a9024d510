#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where a top-level window may lie: the available area of its screen (without task bar and
// docks), less the window's frame. Before a window is shown its frame is not known everywhere
// (X11 learns it from the window manager); a usual title bar and border are assumed then.
QRect availableArea(const QWidget *window);
QMargins windowFrame(const QWidget *window);
// The largest client area a window may open with.
QSize clientRoom(const QWidget *window);

// Moves a window whose frame reaches past the available area back into it; when it is larger,
// its top left corner lies on the area's. A window not yet shown nor placed is left to the
// system unless it takes most of the area: then it is centred on it, so that it lies whole on
// the screen wherever the system would put a new window.
void keepOnScreen(QWidget *window);
