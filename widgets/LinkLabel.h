#pragma once

#include <QLabel>

// A label that shows one link (rich text with an anchor) and opens its target when clicked or,
// from the keyboard or a screen reader, pressed.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The link's target; without one the label is plain text.
    void setTarget(const QString &target) { target_ = target; }
    const QString &target() const { return target_; }
    // As a click on the link does.
    void press() { emit linkActivated(target_); }

protected:
    // Tab lands on the link itself, so that Enter opens it and the next Tab goes on.
    void focusInEvent(QFocusEvent *event) override;

private:
    QString target_;
};
