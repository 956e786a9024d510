#include "core/Conversions.h"
#include "core/PayrollDatabase.h"
#include "core/ProgramIni.h"
#include "core/Session.h"
#include "tests/support/RecordedMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The INI file as the program and kwpctl read it at start: a missing file means the defaults,
// a broken one is an error that names the file, a sound one reaches the session; a user without
// a file of their own gets the machine's that a silent installation laid down.
class ProgramIniTest : public QObject {
    Q_OBJECT
private slots:
    void missingFileMeansDefaults();
    void unreadableFile();
    void settingsReachSession();
    void machineFileWhileUserHasNone_data();
    void machineFileWhileUserHasNone();

private:
    QTemporaryDir dir_;
};

void ProgramIniTest::missingFileMeansDefaults() {
    const ProgramIni ini = loadProgramIni(dir_.filePath(QStringLiteral("none.ini")));
    QVERIFY(ini.ok());
    QCOMPARE(ini.gateway.charset, GatewaySettings().charset);
    QCOMPARE(ini.gateway.maxLineLength, 8192);
    QVERIFY(ini.journalDirectory.isEmpty());
    QVERIFY(ini.locale.isEmpty());
}

void ProgramIniTest::unreadableFile() {
    // A folder where the file should be: it exists and cannot be read.
    const QString path = dir_.filePath(QStringLiteral("folder.ini"));
    QVERIFY(QDir().mkpath(path));
    const ProgramIni ini = loadProgramIni(path);
    QVERIFY(!ini.ok());
    QVERIFY2(ini.error.contains(path) && ini.error.contains(QStringLiteral("nicht gelesen")),
             qPrintable(ini.error));
}

void ProgramIniTest::settingsReachSession() {
    const QString path = dir_.filePath(QStringLiteral("kwp-import.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[ErpServer]\nCharset=iso-8859-1\nMaxLineLength=4096\nRecordsInFlight=0\n"
               "[Export]\nJournalDirectory=/srv/journal\n[Regional]\nLocale=de_AT\n");
    file.close();
    const ProgramIni ini = loadProgramIni(path);
    QVERIFY2(ini.ok(), qPrintable(ini.error));
    RecordedMessages messages;
    Session session(messages);
    ini.applyTo(session);
    QCOMPARE(session.server().settings().charset, QStringLiteral("iso-8859-1"));
    QCOMPARE(session.server().settings().maxLineLength, 4096);
    QCOMPARE(session.server().settings().recordsInFlight, 0);
    QCOMPARE(session.journalDirectory(), QStringLiteral("/srv/journal"));
    // The test runs under de_DE: the pinned locale wins.
    QCOMPARE(regionalLocale().name(), QStringLiteral("de_AT"));
    QLocale::setDefault(QLocale::system());
}

void ProgramIniTest::machineFileWhileUserHasNone_data() {
    QTest::addColumn<bool>("userHasOne");
    QTest::addColumn<bool>("machineHasOne");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("a fresh user on a deployed machine") << false << true << "machine.ini";
    QTest::newRow("the user's own wins") << true << true << "user.ini";
    QTest::newRow("nothing anywhere: the user's, for the defaults") << false << false << "user.ini";
}

void ProgramIniTest::machineFileWhileUserHasNone() {
    QFETCH(bool, userHasOne);
    QFETCH(bool, machineHasOne);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    const QList<std::pair<QString, bool>> files{{QStringLiteral("user.ini"), userHasOne},
                                                {QStringLiteral("machine.ini"), machineHasOne}};
    for (const auto &[name, exists] : files) {
        QFile file(dir.filePath(name));
        QVERIFY(!exists || file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(chooseIniPath(dir.filePath(QStringLiteral("user.ini")),
                           dir.filePath(QStringLiteral("machine.ini"))),
             dir.filePath(chosen));
}

QTEST_GUILESS_MAIN(ProgramIniTest)
#include "tst_programini.moc"
