/*
 * A Tab or Backtab arrival is passed on to focusNextPrevChild in the same direction; other focus
 * reasons leave focus on the label.
 */
#include "widgets/LinkLabel.h"

#include <QFocusEvent>

void LinkLabel::focusInEvent(QFocusEvent *event) {
    QLabel::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason)
        focusNextPrevChild(true);
    else if (event->reason() == Qt::BacktabFocusReason)
        focusNextPrevChild(false);
}
