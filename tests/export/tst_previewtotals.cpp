#include "export/ExportJournal.h"
#include "export/PreviewTotals.h"
#include "export/PreviewTotalsWindow.h"
#include "tests/export/StandInExport.h"
#include "tests/support/ErpServerFixture.h"
#include "widgets/ListGrid.h"

#include <QLabel>
#include <QProcess>
#include <QTest>

#include <memory>

// The totals before sending (window "Summen der Vorschau", kwpctl preview --totals) are the
// journal's after a completed run, figure for figure, on lines with NULLs, many decimals and
// values beyond a double's precision.
class PreviewTotalsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowShowsJournalsTotals();
    void kwpctlPrintsJournalsLines();
    void windowSaysWhyNot_data();
    void windowSaysWhyNot();

private:
    std::unique_ptr<StandInExport> run_;
    QStringList journalLines_; // the journal's "Summen", "Summe" and "Gesamt" records
};

void PreviewTotalsTest::initTestCase() {
    run_ = std::make_unique<StandInExport>();
    const QString journal = run_->completedJournal();
    QVERIFY(!journal.isEmpty());
    // Records whose kind starts with Summe cover both the Summen heading and every Summe line.
    // journalLine renders each record as bytes, decoded here as UTF-8, so the comparisons below
    // are between whole text lines.
    for (const QStringList &record : readJournalRecords(journal))
        if (record[0].startsWith(QLatin1String("Summe")) || record[0] == QLatin1String("Gesamt"))
            journalLines_ << QString::fromUtf8(journalLine(record));
    QCOMPARE(journalLines_.size(), 1 + 3 + 1); // heading, clients and wage types, grand total
    // The later slots rely on this: the windows read the payroll database through
    // session.adocon(), and initTestCase runs before them.
    QVERIFY(run_->session.adocon().open({PayrollSource::Kind::Sqlite, run_->payroll.path()}).ok());
}

void PreviewTotalsTest::windowShowsJournalsTotals() {
    Session &session = run_->session;
    // The window receives its inputs as callables rather than values, so the selection is read
    // from run_ whenever the window calls for it.
    PreviewTotalsWindow window({[&session] { return session.adocon().database(); },
                                [&session] { return session.sqltext(); },
                                [this] { return run_->exporter.selection; }, &session.server()});
    QVERIFY(window.refresh());
    const ListGridModel &grid = window.findChild<ListGrid *>(QStringLiteral("totals"))->grid();
    // The heading is not a grid row, so it is rebuilt from totalsHeading() and put first, in the
    // same order as journalLines_.
    QStringList shown{QString::fromUtf8(journalLine(totalsHeading()))};
    for (int row = 0; row < grid.rows(); ++row) {
        QStringList cells;
        // Only columns 1 through 5 are read, giving five cells a row; column 0 is not compared.
        for (int column = 1; column <= 5; ++column)
            cells << grid.cellText(row, column);
        const bool total = cells[0] == QLatin1String("Gesamt");
        // Rebuilds a journal record of six fields. A Summe row is the kind followed by its five
        // cells. The Gesamt row puts two empty fields in place of its first two cells, so the
        // cells Gesamt, x, 10, 20, 30 become Gesamt, empty, empty, 10, 20, 30.
        shown << QString::fromUtf8(
            journalLine(QStringList{total ? QStringLiteral("Gesamt") : QStringLiteral("Summe")} +
                        (total ? QStringList{QString(), QString()} + cells.mid(2) : cells)));
    }
    QCOMPARE(shown, journalLines_);
    // The heading repeats the selection: the period, then the client keys, before the colon.
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("heading"))
                ->text()
                .startsWith(QStringLiteral("Periode 202403, Mandanten 3, 999:")));
}

void PreviewTotalsTest::kwpctlPrintsJournalsLines() {
    QTemporaryDir folder; // the query file, read from the current folder
    QVERIFY(QFile::copy(ErpServerFixture::sourceDir() + QStringLiteral("/demo/kwp1.sql"),
                        folder.filePath(QStringLiteral("kwp1.sql"))));
    // kwpctl reads kwp1.sql from its working directory, so the copy made above sits in the
    // temporary folder used as that directory.
    QProcess kwpctl;
    kwpctl.setWorkingDirectory(folder.path());
    kwpctl.start(QStringLiteral(KWPCTL_PATH),
                 {QStringLiteral("preview"), QStringLiteral("--db"), run_->payroll.path(),
                  QStringLiteral("--period"), QStringLiteral("202403"), QStringLiteral("--clients"),
                  QStringLiteral("3,999"), QStringLiteral("--totals")});
    QVERIFY(kwpctl.waitForFinished(60000));
    // On a nonzero exit code, standard error becomes the failure text.
    QVERIFY2(kwpctl.exitCode() == 0, kwpctl.readAllStandardError().constData());
    // Each non-empty output line must equal the journal line at the same position, heading first.
    QCOMPARE(QString::fromUtf8(kwpctl.readAllStandardOutput())
                 .split(QStringLiteral("\n"), Qt::SkipEmptyParts),
             journalLines_);
}

void PreviewTotalsTest::windowSaysWhyNot_data() {
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("exportRunning");
    QTest::addColumn<QString>("told");
    // told is the expected start of the heading; 2024-3 is not written as 202403.
    QTest::newRow("a period typed wrong") << "2024-3" << false << "Periode 2024-3, Mandanten 3";
    QTest::newRow("during an export") << "202403" << true << "Während ein Export läuft";
}

void PreviewTotalsTest::windowSaysWhyNot() {
    QFETCH(QString, period);
    QFETCH(bool, exportRunning);
    QFETCH(QString, told);
    Session &session = run_->session;
    PreviewTotalsWindow window({[&session] { return session.adocon().database(); },
                                [&session] { return session.sqltext(); },
                                [period] {
                                    // The client list is fixed, so only the period differs between
                                    // rows.
                                    return ExportSelection{"3, 1000", period};
                                },
                                &session.server()});
    if (exportRunning) {
        // The Busy value is held across the refresh call; this row expects refresh to find an
        // export running.
        const ErpServer::Busy exporting = session.server().busy();
        QVERIFY(!window.refresh());
    } else {
        QVERIFY(!window.refresh());
    }
    const QString heading = window.findChild<QLabel *>(QStringLiteral("heading"))->text();
    QVERIFY2(heading.startsWith(told), qPrintable(heading));
    // The reason appears only in the heading; the shared message collector must stay empty.
    QVERIFY(run_->messages.messages.isEmpty()); // said in the window, no box
}

QTEST_MAIN(PreviewTotalsTest)
#include "tst_previewtotals.moc"
