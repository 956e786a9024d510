#include "core/PayrollDatabase.h"
#include "export/ExportJournal.h"
#include "export/ExportRun.h"
#include "export/ExportWindowView.h"
#include "export/RecordCheck.h"
#include "tests/export/StandInExport.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

namespace {
// Exact sums of the amounts the server took, worked out here on their German texts with a
// 128-bit integer in units of 10^-12, apart from the program's decimals.
using Units = __int128;
// Twelve places cover the finest fraction in the test data, '0.000000001' with nine.
constexpr int fractionDigits = 12;

// Reads the integer part and the fraction padded to 12 digits as one digit string: "-1234,5" gives
// digits 1234 and 500000000000, so -1234500000000000 units. An empty text counts as 0. Expects a
// comma as separator and at most 12 fraction digits.
Units units(const QString &text) {
    if (text.isEmpty())
        return 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringList parts = text.mid(negative ? 1 : 0).split(QLatin1Char(','));
    const QString fraction = parts.value(1).leftJustified(fractionDigits, QLatin1Char('0'));
    Units value = 0;
    for (const QChar c : parts[0] + fraction)
        value = value * 10 + (c.unicode() - '0');
    return negative ? -value : value;
}

// Reverses units(): -1234500000000000 gives digits "1234500000000000", split into "1234" and
// "500000000000", with trailing zeros dropped to "5", so "-1234,5"; a whole number gets no comma.
QString unitsText(Units value) {
    const bool negative = value < 0;
    if (negative)
        value = -value;
    QString digits;
    // A do-while, so that a value of 0 still yields the digit "0".
    do {
        digits.prepend(QChar('0' + int(value % 10)));
        value /= 10;
    } while (value > 0);
    // Padding to 13 digits keeps at least one integer digit: 5 units becomes "0000000000005", i.e.
    // "0,000000000005".
    digits = digits.rightJustified(fractionDigits + 1, QLatin1Char('0'));
    QString fraction = digits.right(fractionDigits);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = digits.left(digits.size() - fractionDigits);
    if (!fraction.isEmpty())
        text += QLatin1Char(',') + fraction;
    return (negative && text != QLatin1String("0") ? QStringLiteral("-") : QString()) + text;
}

// Running totals of one group: the number of lines and the sums of the count and amount fields, in
// units.
struct Sum {
    qint64 lines = 0;
    Units count = 0;
    Units amount = 0;
};

// The record a line carries (ServerCallLine), for records without control characters.
QString recordOf(const QString &line) {
    // Strips the fixed head and tail and undoes the doubled quotes; any other shape yields empty.
    // A record containing "_ is not one plain quoted string, so it also yields empty rather than a
    // wrong record.
    const QString head = QStringLiteral("S P0=$$WINKWP^BRKWPCOM(\"");
    const QString tail = QStringLiteral("\") W:$F($ZV,\"MSM\") P0");
    if (!line.startsWith(head) || !line.endsWith(tail))
        return QString();
    QString record = line.mid(head.size(), line.size() - head.size() - tail.size());
    return record.contains(QStringLiteral("\"_"))
               ? QString()
               : record.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

using Fault = StandInConnection::Fault;
} // namespace

Q_DECLARE_METATYPE(Fault)

// The journal of export runs on a stand-in connection: whatever the outcome, what it says the
// server took is what the server ran, and its control totals are those of the records taken.
// That a real time-out or a killed serving process leaves the line uncertain: tst_exportrun.
class ExportJournalTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void journalAccountsForServer_data();
    void journalAccountsForServer();
    void journalNeverOverwritten();
    void noJournalNothingSent();
    void listingReadsOnlyJournalFiles();

private:
    ExportRun::Outcome runExport(ExportJournal &journal);
    QMap<QString, QString> section(const QString &path, const QString &name);

    std::unique_ptr<StandInExport> run_;
};

void ExportJournalTest::init() {
    run_ = std::make_unique<StandInExport>();
    run_->addTotalsLines();
    QVERIFY2(run_->payroll.error().isEmpty(), qPrintable(run_->payroll.error()));
}

void ExportJournalTest::cleanup() {
    run_.reset();
}

// Leaves report pointing at the caller's journal, which outlives each call; cleanup() destroys
// run_ before the next test.
ExportRun::Outcome ExportJournalTest::runExport(ExportJournal &journal) {
    run_->exporter.report = &journal;
    return run_->run(ExportRun::countLines);
}

// Maps field to value for every record whose first column is name; a field repeated in the section
// keeps its last value.
QMap<QString, QString> ExportJournalTest::section(const QString &path, const QString &name) {
    QMap<QString, QString> fields;
    for (const QStringList &record : readJournalRecords(path))
        if (record.value(0) == name)
            fields.insert(record.value(1), record.value(2));
    return fields;
}

void ExportJournalTest::journalAccountsForServer_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("at"); // the line the event happens at
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("certain"); // line records taken for certain
    QTest::addColumn<int>("ran"); // line records the server ran; -1: not even the opening record
    QTest::addColumn<bool>("uncertain");
    // The six totals lines, all taken: certain and ran are both 6.
    QTest::newRow("completed") << "" << 0 << "abgeschlossen" << 6 << 6 << false;
    // A refused line reached the server and counts as run but not as taken: ran 3, certain 2.
    QTest::newRow("refused at line 3") << "refuse" << 3 << "abgelehnt" << 2 << 3 << false;
    // The back-quote line stops the run before anything is sent, so not even the opening record
    // ran.
    QTest::newRow("back-quote, nothing sent")
        << "back-quote" << 0 << "nicht begonnen" << 0 << -1 << false;
    QTest::newRow("answer lost, the line ran") << "lost" << 4 << "abgebrochen" << 3 << 4 << true;
    QTest::newRow("line failed") << "fail" << 4 << "abgebrochen" << 3 << 3 << false;
    QTest::newRow("connection dropped") << "drop" << 4 << "abgebrochen" << 3 << 3 << false;
    QTest::newRow("program closed") << "close" << 3 << "Programm beendet" << 2 << 2 << false;
}

void ExportJournalTest::journalAccountsForServer() {
    QFETCH(QString, event);
    QFETCH(int, at);
    QFETCH(QString, outcome);
    QFETCH(int, certain);
    QFETCH(int, ran);
    QFETCH(bool, uncertain);
    Session &session = run_->session;
    StandInConnection &server = *run_->server;
    const QHash<QString, Fault> failures{{QStringLiteral("refuse"), Fault::Refused},
                                         {QStringLiteral("lost"), Fault::LostAnswer},
                                         {QStringLiteral("fail"), Fault::FailedLine},
                                         {QStringLiteral("drop"), Fault::Dropped}};
    if (failures.contains(event))
        server.failAt(at + 1, failures[event], QStringLiteral("Lohnart gesperrt; ok?"));
    else if (event == QLatin1String("back-quote"))
        run_->payroll.addLine(3, 9, {{"DVerh", "'Ang.`x'"}});

    ExportJournal journal(session);
    QString midRun;
    // At turn 2 the journal file is copied, to check what is on disk mid-run; returning false at
    // turn at ends the run as a program close.
    run_->exporter.onLoop = [&](int turn) {
        if (turn == 2) {
            QFile file(journal.path());
            if (file.open(QIODevice::ReadOnly))
                midRun = QString::fromUtf8(file.readAll());
        }
        return !(turn == at && event == QLatin1String("close"));
    };
    runExport(journal);

    // Begun: the head is on disk before the first line goes; the end is not.
    if (ran > 0) {
        QVERIFY2(midRun.contains(QStringLiteral("Kopf;Beginn;")), qPrintable(midRun));
        QVERIFY(!midRun.contains(QStringLiteral("\nEnde;")));
    }
    const QString path = journal.path();
    // Only the end of the name is fixed; the date-time prefix differs per run.
    QVERIFY(QFileInfo(path).fileName().endsWith(QStringLiteral("_P202403_F1.csv")));
    const QMap<QString, QString> head = section(path, QStringLiteral("Kopf"));
    QCOMPARE(head.value(QStringLiteral("Periode")), QStringLiteral("202403"));
    QCOMPARE(head.value(QStringLiteral("Mandanten")), QStringLiteral("3, 999, 1000"));
    QCOMPARE(head.value(QStringLiteral("Benutzer-ID")), QStringLiteral("DEMO"));
    QCOMPARE(head.value(QStringLiteral("Benutzername")), QStringLiteral("Demo Benutzer"));
    QCOMPARE(head.value(QStringLiteral("Serverprofil")), QStringLiteral("test"));
    // The hash covers the query text as UTF-8, in lowercase hex.
    QCOMPARE(head.value(QStringLiteral("Abfrage SHA-256")),
             QString::fromLatin1(
                 QCryptographicHash::hash(session.sqltext().toUtf8(), QCryptographicHash::Sha256)
                     .toHex()));

    // The end: what the server took, for certain and maybe.
    const QMap<QString, QString> end = section(path, QStringLiteral("Ende"));
    QCOMPARE(end.value(QStringLiteral("Ergebnis")), outcome);
    // The opening record is taken whenever the server ran it, so Sätze counts it and Zeilen does
    // not: "completed" gives 7 and 6.
    const int openingTaken = ran >= 0 ? 1 : 0;
    QCOMPARE(end.value(QStringLiteral("Sätze übernommen")),
             QString::number(openingTaken + certain));
    QCOMPARE(end.value(QStringLiteral("Zeilen übernommen")), QString::number(certain));
    // Empty unless the answer was lost; then "Zeile 4".
    QCOMPARE(end.value(QStringLiteral("Ungewiss")),
             uncertain ? QStringLiteral("Zeile %1").arg(at) : QString());
    if (uncertain) {
        // The fourth totals line belongs to employee 4.
        QVERIFY(end.value(QStringLiteral("Ungewisse Zeile")).contains(QStringLiteral("DN-Nr. 4")));
        // Never "did not reach": the line went out.
        const QString told = end.value(QStringLiteral("Meldung"));
        QVERIFY2(told.contains(QStringLiteral("keine Antwort")) &&
                     told.contains(QStringLiteral("nicht bekannt")) &&
                     !told.contains(QStringLiteral("nicht erreicht")),
                 qPrintable(told));
    }
    if (event == QLatin1String("refuse"))
        QCOMPARE(end.value(QStringLiteral("Meldung")), QStringLiteral("Lohnart gesperrt; ok?"));
    // ranLines holds the opening record first: ran line records plus one, and none for ran -1.
    QCOMPARE(server.ranLines.size(), ran + 1);

    // The control totals against the records the server took for certain.
    std::map<std::pair<QString, QString>, Sum> want;
    Sum total;
    // Index 0 is the opening record, so the certain line records sit at 1..certain. Each is added
    // twice: to its group, keyed by fields 0 and 14, and to the grand total.
    for (int n = 1; n <= certain; ++n) {
        const QStringList fields = recordOf(server.ranLines[n]).split(QLatin1Char('`'));
        // recordOf gives empty on a line it cannot read, which splits into one field, so this
        // catches that too.
        QCOMPARE(fields.size(), 20);
        for (Sum *sum : {&want[{fields[0], fields[14]}], &total}) {
            ++sum->lines;
            sum->count += units(fields[15]);
            sum->amount += units(fields[17]);
        }
    }
    QStringList wantRows;
    // std::map orders the groups by their key texts, and the journal's Summe rows must come in
    // that order.
    for (const auto &[key, sum] : want)
        wantRows << QStringList{QStringLiteral("Summe"),
                                key.first,
                                key.second,
                                QString::number(sum.lines),
                                unitsText(sum.count),
                                unitsText(sum.amount)}
                        .join(QLatin1Char(';'));
    // The grand total row leaves both key columns empty.
    wantRows << QStringList{QStringLiteral("Gesamt"),
                            QString(),
                            QString(),
                            QString::number(total.lines),
                            unitsText(total.count),
                            unitsText(total.amount)}
                    .join(QLatin1Char(';'));
    QStringList rows;
    // Only Summe and Gesamt records are kept, joined back with semicolons so they compare with
    // wantRows as plain strings.
    for (const QStringList &record : readJournalRecords(path))
        if (record.value(0) == QLatin1String("Summe") || record.value(0) == QLatin1String("Gesamt"))
            rows << record.join(QLatin1Char(';'));
    QCOMPARE(rows, wantRows);
}

void ExportJournalTest::journalNeverOverwritten() {
    ExportJournal journal(run_->session);
    // A fixed clock gives both runs the same timestamp, so the second name must get _2 rather than
    // replace the first.
    journal.now = [] { return QDateTime(QDate(2024, 4, 2), QTime(9, 15, 0)); };
    QStringList paths;
    for (int run = 0; run < 2; ++run) {
        QCOMPARE(runExport(journal), ExportRun::Outcome::Completed);
        paths << QFileInfo(journal.path()).fileName();
    }
    QCOMPARE(paths, QStringList({QStringLiteral("2024-04-02_09-15-00-000_P202403_F1.csv"),
                                 QStringLiteral("2024-04-02_09-15-00-000_P202403_F1_2.csv")}));
    const QList<JournalRun> runs = journalsIn(run_->session.journalDirectory(), 5);
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs[0].fileName(), paths[1]); // newest first
    QCOMPARE(runs[0].headValue(QStringLiteral("Beginn")), QStringLiteral("2024-04-02 09:15:00"));
    QCOMPARE(runs[0].headValue(QStringLiteral("Benutzername")), QStringLiteral("Demo Benutzer"));
    QCOMPARE(runs[0].outcome(), QStringLiteral("abgeschlossen"));
    // The opening record plus the six totals lines.
    QCOMPARE(runs[0].recordsTaken(), QStringLiteral("7"));
}

void ExportJournalTest::noJournalNothingSent() {
    // A file where the journal folder should be: no journal can be kept.
    QFile blocker(run_->session.journalDirectory());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExportJournal journal(run_->session);
    QCOMPARE(runExport(journal), ExportRun::Outcome::NotStarted);
    QVERIFY(run_->server->lines.isEmpty());
    QCOMPARE(run_->messages.messages.size(), 1);
    QVERIFY(run_->messages.messages[0].text.contains(QStringLiteral("Exportjournal")));
}

void ExportJournalTest::listingReadsOnlyJournalFiles() {
    // A huge file and a device under journal names: neither is read to its end.
    QTemporaryDir folder;
    QFile huge(folder.filePath(QStringLiteral("2024-04-02_09-15-00-000_P202403_F1.csv")));
    // qint64(64) << 20 is 64 MiB, above the 16 MiB limit named in the outcome text; resize sets
    // the size without writing content.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(64) << 20));
    huge.close();
    // Skipped where /dev/zero does not exist; where it does, the link must not show up in the
    // listing at all.
    if (QFile::exists(QStringLiteral("/dev/zero")))
        QVERIFY(
            QFile::link(QStringLiteral("/dev/zero"),
                        folder.filePath(QStringLiteral("2024-04-03_09-15-00-000_P202403_F1.csv"))));
    const QList<JournalRun> runs = journalsIn(folder.path(), 5);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].path, huge.fileName());
    QVERIFY2(runs[0].outcome().startsWith(QStringLiteral("nicht gelesen: größer als 16 MiB")),
             qPrintable(runs[0].outcome()));
}

QTEST_MAIN(ExportJournalTest)
#include "tst_exportjournal.moc"
