#include "about/frmAbout.h"
#include "app/FMStart.h"
#include "common/ProgramDocuments.h"
#include "core/Session.h"
#include "export/PreviewTotalsWindow.h"
#include "export/ProtocolsWindow.h"
#include "export/kwpexport.h"
#include "login/FMPass.h"
#include "tests/support/RecordedMessages.h"
#include "wagetypes/Categories.h"
#include "wagetypes/FMLart.h"
#include "widgets/HelpKey.h"
#include "widgets/ListGrid.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Every window is worked with the keyboard alone: Tab goes from control to control and
// round to the first again, the arrows move within a grid, Space ticks a client.
class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void tabMovesBetweenControls_data();
    void tabMovesBetweenControls();
    void arrowsAndSpaceInClientList();
    void helpKeyOpensGuide_data() { tabMovesBetweenControls_data(); }
    void helpKeyOpensGuide();
    void newWindowsNameTheirControls_data();
    void newWindowsNameTheirControls();

private:
    std::unique_ptr<QWidget> build(const QString &window);
    RecordedMessages messages_;
    Session session_{messages_};
    QTemporaryDir journals_;
};

std::unique_ptr<QWidget> KeyboardTest::build(const QString &window) {
    if (window == QLatin1String("FMStart")) {
        auto main = std::make_unique<FMStart>(session_, PayrollSource{});
        ListGridModel &mandant = main->findChild<ListGrid *>(QStringLiteral("mandant"))->grid();
        mandant.addRow(QStringLiteral("3;Drei"));
        mandant.addRow(QStringLiteral("999;Neunhundert"));
        mandant.setChecked(1, 3, true);
        main->findChild<ListGrid *>(QStringLiteral("list1"))
            ->grid()
            .addRow(QStringLiteral("1;2;3"));
        return main;
    }
    if (window == QLatin1String("FMPass"))
        return std::make_unique<FMPass>();
    if (window == QLatin1String("FMLart")) {
        auto wageTypes = std::make_unique<FMLart>(QSqlDatabase(), AssignmentChannel{}, messages_);
        fillCategoryList(wageTypes->findChild<ListGrid *>(QStringLiteral("list1"))->grid());
        ListGridModel &lalist = wageTypes->findChild<ListGrid *>(QStringLiteral("lalist"))->grid();
        lalist.addRow(QStringLiteral("100;Gehalt;;"));
        lalist.addRow(QStringLiteral("101;Lohn;;"));
        return wageTypes;
    }
    if (window == QLatin1String("kwpexport"))
        return std::make_unique<kwpexport>(nullptr);
    if (window == QLatin1String("Exportprotokolle")) {
        QFile journal(journals_.filePath(QStringLiteral("2024-03-02_10-00-00-000_P202403_F1.csv")));
        journal.open(QIODevice::WriteOnly);
        journal.write("Abschnitt;Feld;Wert\r\nKopf;Format;KWP-Import Exportjournal 1\r\n");
        journal.close();
        return std::make_unique<ProtocolsWindow>(journals_.path(), messages_);
    }
    if (window == QLatin1String("Summen"))
        return std::make_unique<PreviewTotalsWindow>(
            PreviewTotalsWindow::Source{[] { return QSqlDatabase(); }, [] { return QString(); },
                                        [] { return ExportSelection{}; }, [] { return false; }});
    return std::make_unique<frmAbout>(AboutSettings{}, SystemInfoSources{}, messages_);
}

void KeyboardTest::tabMovesBetweenControls_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order"); // from the first control on
    QTest::newRow("main window") << "FMStart" << QStringList{"mandant", "periode",  "export",
                                                             "totals",  "Command1", "list1"};
    QTest::newRow("login dialog") << "FMPass" << QStringList{"BSERVER", "BFIRMA",   "BFIL",
                                                             "PASSW",   "BUSpeich", "BUAusst"};
    QTest::newRow("wage-type window") << "FMLart" << QStringList{"lalist", "list1", "OK", "AUSST"};
    QTest::newRow("progress window") << "kwpexport" << QStringList{"OK"};
    QTest::newRow("About") << "frmAbout"
                           << QStringList{"cmdOK", "cmdSysInfo", "ctHyperLink1", "ctHyperLink2"};
    QTest::newRow("protocols") << "Exportprotokolle" << QStringList{"runs", "protocol", "print",
                                                                    "pdf",  "reload",   "close"};
    QTest::newRow("totals") << "Summen" << QStringList{"totals", "reload", "close"};
}

void KeyboardTest::tabMovesBetweenControls() {
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    const std::unique_ptr<QWidget> shown = build(window);
    shown->show();
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown.get()));
    auto *first = shown->findChild<QWidget *>(order.first());
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i <= order.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        while (focus && !order.contains(focus->objectName()))
            focus = focus->parentWidget();
        visited.append(focus ? focus->objectName() : QStringLiteral("(none)"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, order + QStringList{order.first()});
}

void KeyboardTest::arrowsAndSpaceInClientList() {
    const std::unique_ptr<QWidget> shown = build(QStringLiteral("FMStart"));
    auto *mandant = shown->findChild<ListGrid *>(QStringLiteral("mandant"));
    shown->show();
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown.get()));
    mandant->setFocus(Qt::TabFocusReason);
    mandant->setSelectedRow(0);
    QTest::keyClick(mandant, Qt::Key_Down);
    QCOMPARE(mandant->selectedRow(), 1);
    QTest::keyClick(mandant, Qt::Key_Space);
    QVERIFY(!mandant->grid().isChecked(1, 3));
    QTest::keyClick(mandant, Qt::Key_Up);
    QTest::keyClick(mandant, Qt::Key_Space);
    QVERIFY(mandant->grid().isChecked(0, 3));
}

void KeyboardTest::helpKeyOpensGuide() {
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    QTemporaryDir documents;
    QFile guide(clerkGuidePath(documents.path()));
    QVERIFY(QDir().mkpath(QFileInfo(guide).path()) && guide.open(QIODevice::WriteOnly));
    guide.close();
    HelpKey help(guide.fileName(), messages_);
    QList<QUrl> opened;
    help.open = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    const std::unique_ptr<QWidget> shown = build(window);
    shown->show();
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown.get()));
    shown->findChild<QWidget *>(order.last())->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(guide.fileName())});
    QVERIFY(messages_.messages.isEmpty());
    // A guide missing from the installation is said, not passed over.
    QVERIFY(guide.remove());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(messages_.messages.size(), 1);
    QVERIFY(messages_.messages.takeFirst().text.contains(QStringLiteral("Die Hilfe")));
}

void KeyboardTest::newWindowsNameTheirControls_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("protocols") << "Exportprotokolle";
    QTest::newRow("totals") << "Summen";
}

void KeyboardTest::newWindowsNameTheirControls() {
    QFETCH(QString, window);
    const std::unique_ptr<QWidget> shown = build(window);
    shown->show();
    for (QWidget *control : shown->findChildren<QWidget *>()) {
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisible() ||
            qobject_cast<QAbstractScrollArea *>(control->parentWidget()))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
    }
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
