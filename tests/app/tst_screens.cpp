#include "core/Session.h"
#include "tests/app/EachWindow.h"
#include "tests/support/RecordedMessages.h"
#include "widgets/FittedLayout.h"
#include "widgets/ListGrid.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

// Every window at the user's font of 8, 10 and 12 points on a 1920x1080 screen at 150 %
// (tests/app/screen-1920x1080-150.json, the task bar taken off): it opens whole on the screen,
// its layout grows with the font, and no caption is cut off.
class ScreensTest : public QObject {
    Q_OBJECT
private slots:
    void fitsAndShowsEveryCaption_data();
    void fitsAndShowsEveryCaption();

private:
    RecordedMessages messages_;
    Session session_{messages_};
};

namespace {
struct ProgramFont {
    explicit ProgramFont(int points) {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
    }
    ~ProgramFont() { QApplication::setFont(before); }
    const QFont before = QApplication::font();
};

// Labels and buttons whose caption does not show whole.
QStringList cutOff(const QWidget *window) {
    QStringList cut;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget);
            label && !label->text().isEmpty()) {
            const bool whole = label->wordWrap()
                                   ? label->heightForWidth(label->width()) <= label->height()
                                   : label->sizeHint().width() <= label->width();
            if (!whole)
                cut << label->text();
        } else if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
            const QString caption = QString(button->text()).remove(QLatin1Char('&'));
            if (button->fontMetrics().horizontalAdvance(caption) + 6 > button->width())
                cut << caption;
        }
    }
    return cut;
}
} // namespace

void ScreensTest::fitsAndShowsEveryCaption_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("points");
    for (const QString &window : eachWindow())
        for (int points : {8, 10, 12})
            QTest::addRow("%s, %d pt", qPrintable(window), points) << window << points;
}

void ScreensTest::fitsAndShowsEveryCaption() {
    QFETCH(QString, window);
    QFETCH(int, points);
    const ProgramFont font(points);
    const std::unique_ptr<QWidget> shown = buildWindow(window, session_, messages_);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    const QRect screen = shown->screen()->availableGeometry();
    QVERIFY2(screen.contains(shown->frameGeometry()),
             qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                            .arg(shown->frameGeometry().width())
                            .arg(shown->frameGeometry().height())
                            .arg(shown->frameGeometry().x())
                            .arg(shown->frameGeometry().y())));
    QCOMPARE(cutOff(shown.get()), QStringList());
    // The wage-type window gives way around its lists first: every column stays in view.
    if (window == QLatin1String("FMLart"))
        for (const ListGrid *grid : shown->findChildren<ListGrid *>())
            QVERIFY2(grid->horizontalScrollBar()->maximum() == 0, qPrintable(grid->objectName()));
    // The layout follows the font: at 12 points it is wider than at 8.
    if (points == 12)
        QVERIFY(FittedLayout(shown.get()).scale() > 1.4);
}

QTEST_MAIN(ScreensTest)
#include "tst_screens.moc"
