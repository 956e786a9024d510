/*
 * Installs a factory that Qt asks for accessibility interfaces. A LinkLabel with a target is
 * announced as a link that can be pressed, and a top-level plain window as a window; every other
 * object gets Qt's own interface.
 */
#include "widgets/Accessibility.h"

#include "widgets/LinkLabel.h"

#include <QAccessibleWidget>
#include <QTextDocumentFragment>

namespace {

class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(LinkLabel *label)
        : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        const auto *label = static_cast<const LinkLabel *>(widget());
        // Without an explicit accessible name, the label's HTML text is read as plain text; the
        // value is the link's target.
        if (t == QAccessible::Name && label->accessibleName().isEmpty())
            return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        if (t == QAccessible::Value)
            return label->target();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }
    QStringList actionNames() const override {
        // The press action is listed first, and performing it calls the label's press().
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override {
        if (action == pressAction())
            static_cast<LinkLabel *>(widget())->press();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *accessibleRole(const QString &className, QObject *object) {
    // Asked for the object's own class first: only that answer is ours to give.
    if (!object || !object->isWidgetType() ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto *link = qobject_cast<LinkLabel *>(object))
        return link->target().isEmpty() ? nullptr : new AccessibleLink(link);
    auto *widget = static_cast<QWidget *>(object);
    const QMetaObject *base = object->metaObject()->superClass();
    // Only a Qt::Window top level whose class is QWidget itself, or derives directly from QWidget,
    // gets the window role.
    if (widget->isWindow() && widget->windowType() == Qt::Window &&
        (object->metaObject() == &QWidget::staticMetaObject || base == &QWidget::staticMetaObject))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void installAccessibleRoles() {
    // The static flag keeps a second call from installing the factory again.
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(accessibleRole);
    installed = true;
}
