/*
 * Checks the export run's rules against StandInExport, whose scripted server records every line it
 * receives and can be told to fail at a chosen record in a chosen way. init builds a fresh
 * StandInExport for each test and cleanup drops it, so payroll rows, messages, hooks and server
 * scripts never carry over. Each test fills the payroll file and may set a fault, the selection,
 * the query text, the default locale or an onLoop hook. It then calls run and checks the Outcome,
 * the lines the server got, the ExportEnd figures, the progress window and the message boxes.
 */
#include "export/ExportRun.h"
#include "export/ProgressMeter.h"
#include "export/kwpexport.h"
#include "tests/export/ProgressControls.h"
#include "tests/export/StandInExport.h"

#include <QPushButton>
#include <QTest>

#include <memory>

using Fault = StandInConnection::Fault;
// Registers Fault with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Fault)

// The export run's rules, on a stand-in connection: what it sends, where it stops, what it
// says was taken, and what it refuses before anything is sent.
class ExportStopsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stops_data();
    void stops();
    void emptyResult();
    void noClientMarked();
    void typedPeriodUsedAsTyped();
    void secondRunAfterCompleted();
    void valueThatCannotTravel_data();
    void valueThatCannotTravel();
    void badPeriodSendsNothing();
    void queryOfOtherWidthSendsNothing_data();
    void queryOfOtherWidthSendsNothing();
    void databaseClosedMidRun();
    void programEndingMidRun();
    void regionalSettings_data();
    void regionalSettings();

private:
    // Null outside a test; the helpers below dereference it, so they are only usable between init
    // and cleanup.
    std::unique_ptr<StandInExport> run_;
    RecordedMessages &messages() { return run_->messages; }
    PayrollFile &payroll() { return run_->payroll; }
    kwpexport *window() { return run_->view.window(); }
};

void ExportStopsTest::init() {
    run_ = std::make_unique<StandInExport>();
}

void ExportStopsTest::cleanup() {
    run_.reset();
}

void ExportStopsTest::stops_data() {
    QTest::addColumn<Fault>("failure");
    QTest::addColumn<int>("at"); // the record: 0 the opening record, n line record n
    QTest::addColumn<ExportRun::Outcome>("outcome");
    QTest::addColumn<QStringList>("told"); // parts of the message; none: the refusal's text
    const auto stopped = ExportRun::Outcome::Stopped;
    const QString noRecord = QStringLiteral("Der ERP-Server hat keinen Datensatz übernommen.");
    // The lost-answer rows append this text to the record's name, as in "Zeile 2 wurde …".
    const QString unknown = QStringLiteral("vollständig gesendet, die Antwort blieb aus");
    QTest::newRow("refused: opening record")
        << Fault::Refused << 0 << ExportRun::Outcome::Refused << QStringList();
    QTest::newRow("refused: line 5 of 10")
        << Fault::Refused << 5 << ExportRun::Outcome::Refused << QStringList();
    QTest::newRow("failed: opening record")
        << Fault::FailedLine << 0 << stopped
        << QStringList{QStringLiteral("Der Eröffnungssatz des Exports hat den ERP-Server nicht "
                                      "erreicht"),
                       noRecord};
    QTest::newRow("failed: line 5")
        << Fault::FailedLine << 5 << stopped
        << QStringList{QStringLiteral("Zeile 5 des Exports hat den ERP-Server nicht erreicht"),
                       QStringLiteral("Eröffnungssatz und 4 Zeilen übernommen.")};
    QTest::newRow("answer lost: opening record")
        << Fault::LostAnswer << 0 << stopped
        << QStringList{QStringLiteral("Auf den Eröffnungssatz des Exports kam keine Antwort"),
                       noRecord, QStringLiteral("Der Eröffnungssatz wurde ") + unknown};
    QTest::newRow("answer lost: line 2")
        << Fault::LostAnswer << 2 << stopped
        << QStringList{QStringLiteral("Auf Zeile 2 des Exports kam keine Antwort"),
                       QStringLiteral("Eröffnungssatz und 1 Zeile übernommen."),
                       QStringLiteral("Zeile 2 wurde ") + unknown};
    QTest::newRow("connection dropped: line 7")
        << Fault::Dropped << 7 << stopped
        << QStringList{QStringLiteral("Zeile 7 des Exports hat den ERP-Server nicht erreicht"),
                       QStringLiteral("Eröffnungssatz und 6 Zeilen übernommen.")};
}

void ExportStopsTest::stops() {
    QFETCH(Fault, failure);
    QFETCH(int, at);
    QFETCH(ExportRun::Outcome, outcome);
    QFETCH(QStringList, told);
    payroll().addLines(10);
    const QString refusal = QStringLiteral("Satz abgelehnt: Lohnart gesperrt (Prüfung)");
    run_->server->failAt(at + 1, failure, refusal);

    QCOMPARE(run_->run(), outcome);
    // Sent up to the record that failed and not one more, each as its row gives it.
    QCOMPARE(run_->server->lines, run_->linesFor(payroll().expectedRecords().mid(0, at)));
    const ExportEnd &end = run_->exporter.end;
    // The opening record counts as taken once anything after it was reached, and the lines taken
    // are the ones before the failed line: at 5 gives 4, and at 0 gives 0 instead of −1.
    QCOMPARE(end.openingTaken, at > 0);
    QCOMPARE(end.linesTaken, qMax(at - 1, 0));
    // Only a lost answer leaves the failed record's fate unknown.
    QCOMPARE(end.uncertain, failure == Fault::LostAnswer);
    QCOMPARE(end.stoppedAt, at);
    QVERIFY(!window()->isVisible());
    QVERIFY(!run_->exporter.buttonVisible);
    // The meter stops on the failed record, not on the last one taken.
    QCOMPARE(fort1(window())->position(), at);
    // A refusal shows exactly one box with the server's own text under the application's title,
    // and no summary.
    if (told.isEmpty()) {
        QCOMPARE(messages().messages.size(), 1);
        QCOMPARE(messages().messages[0].text, refusal);
        QVERIFY(messages().messages[0].title.isEmpty()); // the application's title
        return;
    }
    // The gateway's box for the failed line, then the run's.
    QCOMPARE(messages().messages.size(), 2);
    QCOMPARE(messages().messages[0].title, QStringLiteral("Ungültige Anfrage"));
    const QString text = messages().messages[1].text;
    for (const QString &part : told)
        QVERIFY2(text.contains(part), qPrintable(text));
    // "nicht bekannt" appears for a lost answer and for no other fault.
    QCOMPARE(text.contains(QStringLiteral("nicht bekannt")), failure == Fault::LostAnswer);
}

void ExportStopsTest::emptyResult() {
    // The window is shown with a meter left at 7 beforehand, so the test can see that an empty run
    // clears it.
    run_->view.showWindow();
    run_->view.setMeterPosition(7);
    // A preview count of 0 and no rows: the opening record is still sent and the run completes.
    QCOMPARE(run_->run(0), ExportRun::Outcome::Completed);
    QCOMPARE(run_->server->lines, run_->linesFor({})); // the opening record still went
    QVERIFY(okButton(window())->isVisible());
    QVERIFY(run_->exporter.buttonVisible);
    QCOMPARE(fort1(window())->text(), QString()); // nothing of the earlier run's 7
    QCOMPARE(fort1(window())->upper(), 0);
}

void ExportStopsTest::noClientMarked() {
    payroll().addLines(2);
    // "1000" alone marks no client, so the run refuses before the opening record and before the
    // progress window exists.
    run_->exporter.selection.clientKeyList = QStringLiteral("1000");
    QCOMPARE(run_->run(), ExportRun::Outcome::NotStarted);
    QVERIFY(run_->server->lines.isEmpty()); // no opening record of "1000" alone
    QCOMPARE(messages().messages.size(), 1);
    QVERIFY(messages().messages[0].text.startsWith(QStringLiteral("Es ist kein Mandant markiert")));
    QVERIFY(!window()); // the progress window never came up
    QVERIFY(run_->exporter.buttonVisible);
}

void ExportStopsTest::typedPeriodUsedAsTyped() {
    payroll().addLines(2);
    // Only this third row carries the typed period, so it is the only line that goes; the opening
    // record carries the period exactly as typed.
    payroll().addLine(3, 9, {{"Periode", "202402"}}, {{3, "202402"}});
    run_->exporter.selection.period = QStringLiteral("202402");
    QCOMPARE(run_->run(2), ExportRun::Outcome::Completed);
    QCOMPARE(run_->server->lines, run_->linesFor({payroll().expectedRecords()[2]}));
    QVERIFY(run_->server->lines[0].contains(QStringLiteral("\"3, 999, 1000```202402\"")));
    // The run was given a preview count of 2 while one line went, and the meter keeps that given
    // count.
    QCOMPARE(fort1(window())->upper(), 2); // still the earlier preview's count
}

void ExportStopsTest::secondRunAfterCompleted() {
    payroll().addLines(3);
    QCOMPARE(run_->run(), ExportRun::Outcome::Completed);
    // Clicking OK hides the window between the runs.
    QTest::mouseClick(okButton(window()), Qt::LeftButton);
    QVERIFY(!window()->isVisible());
    // The meter shows nothing of the first run: blank when the window comes up again, then
    // the second run's own lines.
    QString meterAtOpening;
    // The script runs for each record the server receives; only the first call, on the opening
    // record, stores the meter text. The appended bar makes even an empty text non-null, so later
    // calls leave it alone.
    run_->server->script = [&](const QString &) {
        if (meterAtOpening.isNull())
            meterAtOpening = fort1(window())->text() + QLatin1Char('|');
        return QString();
    };
    QList<int> positions;
    bool okShown = false;
    run_->exporter.onLoop = [&](int turn) {
        // Turn 0 comes before any line, so positions holds one entry per line of the second run.
        if (turn > 0)
            positions.append(fort1(window())->position());
        okShown = okShown || okButton(window())->isVisible();
        return true;
    };
    QCOMPARE(run_->run(), ExportRun::Outcome::Completed);
    QCOMPARE(meterAtOpening, QStringLiteral("|"));
    QCOMPARE(positions, QList<int>({1, 2, 3}));
    QVERIFY(!okShown);
    const QStringList once = run_->linesFor(payroll().expectedRecords());
    // Both runs sent the same records, each run its own opening record and lines.
    QCOMPARE(run_->server->lines, once + once);
}

void ExportStopsTest::valueThatCannotTravel_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("problem");
    // Both values must be rejected before anything is sent, with a message naming the employee,
    // the column heading and the problem.
    QTest::newRow("back-quote") << "'Ang.`x'"
                                << "D-Verh."
                                << "Backquote";
    QTest::newRow("not in windows-1252") << "'Łódź'"
                                         << "D-Verh."
                                         << "U+0141";
}

void ExportStopsTest::valueThatCannotTravel() {
    QFETCH(QString, sql);
    QFETCH(QString, heading);
    QFETCH(QString, problem);
    payroll().addLines(3);
    // The bad value sits in the fourth row, after three good ones, yet not even the opening record
    // goes out.
    payroll().addLine(3, 77, {{"DVerh", sql}});
    QCOMPARE(run_->run(), ExportRun::Outcome::NotStarted);
    QVERIFY(run_->server->lines.isEmpty()); // not even the opening record
    QCOMPARE(messages().messages.size(), 1);
    const QString text = messages().messages[0].text;
    QVERIFY2(text.contains(QStringLiteral("DN-Nr. 77")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("„") + heading + QStringLiteral("“")), qPrintable(text));
    QVERIFY2(text.contains(problem), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("nichts an den ERP-Server gesendet")), qPrintable(text));
    QVERIFY(run_->exporter.buttonVisible);
}

void ExportStopsTest::badPeriodSendsNothing() {
    payroll().addLines(1);
    // A period that is not a plain period makes the run refuse with one message and send nothing.
    run_->exporter.selection.period = QStringLiteral("0 or 1=1");
    QCOMPARE(run_->run(), ExportRun::Outcome::NotStarted);
    QVERIFY(run_->server->lines.isEmpty());
    QCOMPARE(messages().messages.size(), 1);
    QVERIFY(run_->exporter.buttonVisible);
}

void ExportStopsTest::queryOfOtherWidthSendsNothing_data() {
    QTest::addColumn<QString>("columns"); // replaces the query's last column
    QTest::addColumn<int>("count");
    QTest::newRow("18 columns") << "" << 18;
    // Replacing the query's last column with nothing gives 18 columns and with two gives 20, so
    // the query as set up returns 19; both widths must be refused with the count found.
    QTest::newRow("20 columns") << ", d.Svnr, d.Svnr" << 20;
}

void ExportStopsTest::queryOfOtherWidthSendsNothing() {
    QFETCH(QString, columns);
    QFETCH(int, count);
    payroll().addLines(2);
    run_->session.setSqltext(
        QString(run_->session.sqltext()).replace(QStringLiteral(", d.Svnr"), columns));
    QCOMPARE(run_->run(), ExportRun::Outcome::NotStarted);
    QVERIFY(run_->server->lines.isEmpty());
    QCOMPARE(messages().messages.size(), 1);
    QVERIFY2(messages().messages[0].text.contains(QStringLiteral("liefert %1 Spalten").arg(count)),
             qPrintable(messages().messages[0].text));
}

void ExportStopsTest::databaseClosedMidRun() {
    payroll().addLines(6);
    // Closing the database connection at turn 3 stops the run after the opening record and two
    // lines. There is only the run's own box, as no server call failed.
    run_->exporter.onLoop = [this](int turn) {
        if (turn == 3)
            run_->session.adocon().close();
        return true;
    };
    QCOMPARE(run_->run(), ExportRun::Outcome::Stopped);
    QCOMPARE(messages().messages.size(), 1);
    const QString text = messages().messages[0].text;
    QVERIFY2(text.contains(QStringLiteral("Eröffnungssatz und 2 Zeilen übernommen")),
             qPrintable(text));
    QVERIFY(!run_->exporter.buttonVisible);
}

void ExportStopsTest::programEndingMidRun() {
    payroll().addLines(6);
    // The hook returning false ends the run as Abandoned, with no message box.
    run_->exporter.onLoop = [](int turn) { return turn < 3; };
    QCOMPARE(run_->run(), ExportRun::Outcome::Abandoned);
    QCOMPARE(run_->receivedRecords(), 2); // line 3 was never sent
    QVERIFY(messages().messages.isEmpty());
}

void ExportStopsTest::regionalSettings_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("taken");
    QTest::newRow("German (Germany)") << "de_DE" << true;
    QTest::newRow("German (Austria)") << "de_AT" << true;
    QTest::newRow("English (US): 1/3/2024, decimal point") << "en_US" << false;
    QTest::newRow("French: 01/03/2024") << "fr_FR" << false;
    QTest::newRow("German (Switzerland): decimal point") << "de_CH" << false;
}

void ExportStopsTest::regionalSettings() {
    QFETCH(QString, locale);
    QFETCH(bool, taken);
    payroll().addLines(2);
    // As [Regional] Locale pins it for the program.
    QLocale::setDefault(QLocale(locale));
    const ExportRun::Outcome outcome = run_->run();
    QLocale::setDefault(QLocale::system());
    // German as written in Germany and Austria gets through; the other locales are refused before
    // sending, with a message naming the regional settings, the accepted Locale=de_DE and the
    // locale in force.
    if (taken) {
        QCOMPARE(outcome, ExportRun::Outcome::Completed);
        QCOMPARE(run_->server->lines, run_->linesFor(payroll().expectedRecords()));
        return;
    }
    QCOMPARE(outcome, ExportRun::Outcome::NotStarted);
    QVERIFY(run_->server->lines.isEmpty());
    const QString text = messages().messages.value(0).text;
    QVERIFY2(text.contains(QStringLiteral("Regionaleinstellungen")) &&
                 text.contains(QStringLiteral("Locale=de_DE")) && text.contains(locale),
             qPrintable(text));
    QVERIFY(run_->exporter.buttonVisible);
}

QTEST_MAIN(ExportStopsTest)
#include "tst_exportstops.moc"
