#include "widgets/DialogFont.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

// A font's family where it is installed; a dialog family where a missing one is stood in for by
// something that is no dialog font. The windows' font: that at the user's size, at least 8 points.
class TestDialogFont : public QObject {
    Q_OBJECT
private slots:
    void family_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("shown");
        QTest::newRow("installed family kept") << "DejaVu Sans"
                                               << "DejaVu Sans";
        QTest::newRow("installed family of another kind kept") << "DejaVu Serif"
                                                               << "DejaVu Serif";
        // Like "MS Shell Dlg" under Wine without Tahoma: what stands in is a serif font.
        QTest::newRow("stand-in replaced by a dialog family") << "Serif"
                                                              << "DejaVu Sans";
    }
    void family() {
        QFETCH(QString, system);
        QFETCH(QString, shown);
        if (QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family() !=
            QLatin1String("DejaVu Sans"))
            QSKIP("needs the DejaVu fonts");
        const QFont installed = installedFont(QFont(system, 11));
        QCOMPARE(QFontInfo(installed).family(), shown);
        QCOMPARE(installed.pointSize(), 11);
        QCOMPARE(QFontInfo(dialogFont(QFont(system, 11))).family(), shown);
    }
    // The user's larger font is followed; a smaller one than the layouts were drawn for is not.
    void size_data() {
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("windows");
        QTest::newRow("6 points") << 6 << 8;
        QTest::newRow("8 points") << 8 << 8;
        QTest::newRow("10 points") << 10 << 10;
        QTest::newRow("12 points") << 12 << 12;
    }
    void size() {
        QFETCH(int, system);
        QFETCH(int, windows);
        QCOMPARE(dialogFont(QFont(QStringLiteral("DejaVu Sans"), system)).pointSize(), windows);
    }
};

QTEST_MAIN(TestDialogFont)
#include "tst_dialogfont.moc"
