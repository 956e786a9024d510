#include "export/ExportJournal.h"
#include "export/ProtocolsWindow.h"
#include "tests/export/StandInExport.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include <memory>

// The journals as the window "Exportprotokolle", the printer, the PDF and kwpctl show them:
// every run listed, newest first, a journal that cannot be read listed as such beside the
// others; the protocol's figures are the journal's texts, in the window and in the PDF.
class ProtocolsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyJournalListed_data();
    void everyJournalListed();
    void protocolShowsJournal();
    void pdfTextIsJournals_data();
    void pdfTextIsJournals();

private:
    std::unique_ptr<StandInExport> run_;
    QString journal_; // a completed run's journal
    QList<QStringList> records_;
};

namespace {
// pageSize gets what pdfinfo prints after "Page size:" up to the end of that line, trimmed. The
// returned text is pdftotext's output, sent to standard output by the "-" argument.
QString pdfText(const QString &pdf, QString *pageSize) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    *pageSize = QString::fromUtf8(info.readAllStandardOutput())
                    .section(QStringLiteral("Page size:"), 1)
                    .section(QLatin1Char('\n'), 0, 0)
                    .trimmed();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

void ProtocolsTest::initTestCase() {
    run_ = std::make_unique<StandInExport>();
    journal_ = run_->completedJournal();
    records_ = readJournalRecords(journal_);
    // Confirms a full journal was written before the other tests rely on records_ and cut copies
    // of the file.
    QVERIFY(records_.size() > 20);
}

void ProtocolsTest::everyJournalListed_data() {
    QTest::addColumn<QByteArray>("bytes"); // empty: a cut copy of the completed journal
    QTest::addColumn<int>("cutAt");        // bytes of that copy kept
    QTest::addColumn<QString>("outcome");
    QFile file(journal_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // Offset of the first Summen record, so a copy cut here keeps only the head: a run begun and
    // never ended.
    const int headEnd = int(whole.indexOf("Summen;"));
    QTest::newRow("begun, never ended") << QByteArray() << headEnd << "begonnen, nicht beendet";
    // Dropping the last five bytes leaves the file ending partway through its last line.
    QTest::newRow("cut in the middle of a line")
        << QByteArray() << int(whole.size()) - 5 << "unvollständig: die Datei endet mitten";
    // Cutting where the Ende;Meldung record starts keeps every line before it, so the run's end is
    // missing.
    QTest::newRow("cut before its end") << QByteArray() << int(whole.indexOf("Ende;Meldung"))
                                        << "unvollständig: das Ende des Laufs fehlt";
    // Rows with explicit bytes give 0 for cutAt, which is then not read.
    QTest::newRow("foreign") << QByteArray("Name;Betrag\r\nMaier;12\r\n") << 0
                             << "nicht gelesen: kein Exportjournal";
    QTest::newRow("another program's format")
        << QByteArray("Abschnitt;Feld;Wert\r\nKopf;Format;Lohnjournal 7\r\n") << 0
        << "nicht gelesen: kein Exportjournal dieses Formats";
    // The escaped byte in the head makes the file invalid as UTF-8.
    QTest::newRow("not UTF-8") << QByteArray("Abschnitt;Feld;Wert\r\nKopf;Format;M\xfcller\r\n")
                               << 0 << "nicht gelesen: keine UTF-8-Datei";
}

void ProtocolsTest::everyJournalListed() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, cutAt);
    QFETCH(QString, outcome);
    QTemporaryDir folder;
    // The intact journal gets the earlier timestamp in its name and the test file the later one.
    // Newest first, the test file is therefore runs()[0].
    QVERIFY(QFile::copy(journal_,
                        folder.filePath(QStringLiteral("2024-03-01_10-00-00-000_P202403_F1.csv"))));
    // An empty bytes column means the first cutAt bytes of the completed journal.
    if (bytes.isEmpty()) {
        QFile file(journal_);
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes = file.read(cutAt);
    }
    write(folder.filePath(QStringLiteral("2024-03-02_10-00-00-000_P202403_F1.csv")), bytes);

    ProtocolsWindow window(folder.path(), run_->messages);
    QCOMPARE(window.runs().size(), 2);
    QVERIFY2(window.runs()[0].outcome().startsWith(outcome),
             qPrintable(window.runs()[0].outcome()));
    QCOMPARE(window.runs()[1].outcome(), QStringLiteral("abgeschlossen"));
    // The newest is chosen; a journal with a head shows what it has, and what is missing.
    const auto *protocol = window.findChild<QTextBrowser *>(QStringLiteral("protocol"));
    // For every row, including files that could not be read, the preselected newest run's protocol
    // says it is not complete. chooseRun(1) switches to the intact run, whose text must not say
    // so.
    QVERIFY(protocol->toPlainText().contains(QStringLiteral("nicht vollständig")));
    window.chooseRun(1);
    QVERIFY(!protocol->toPlainText().contains(QStringLiteral("nicht vollständig")));
}

void ProtocolsTest::protocolShowsJournal() {
    // The session's own journal folder holds exactly the one completed run.
    ProtocolsWindow window(run_->session.journalDirectory(), run_->messages);
    QCOMPARE(window.runs().size(), 1);
    // The document's plain text: a table cell a line.
    const QStringList lines = window.findChild<QTextBrowser *>(QStringLiteral("protocol"))
                                  ->toPlainText()
                                  .split(QLatin1Char('\n'));
    // Finds cells as consecutive lines. It tries each line equal to the first cell and compares
    // the next cells.size() lines, so cells {a, b} match when some line k is a and line k+1 is b.
    const auto shows = [&lines](const QStringList &cells) {
        for (qsizetype at = lines.indexOf(cells[0]); at >= 0; at = lines.indexOf(cells[0], at + 1))
            if (lines.mid(at, cells.size()) == cells)
                return true;
        return false;
    };
    for (const QStringList &record : std::as_const(records_)) {
        QStringList cells;
        // Head records other than Format that have a value must show field name and value, and
        // Summe records everything after their kind. Gesamt shows its kind and then the fields
        // from the fourth on, skipping its second and third. Any other record gives no cells and
        // is skipped.
        if (record[0] == QLatin1String("Kopf") && record[1] != QLatin1String("Format") &&
            !record[2].isEmpty())
            cells = record.mid(1);
        else if (record[0] == QLatin1String("Summe"))
            cells = record.mid(1);
        else if (record[0] == QLatin1String("Gesamt"))
            cells = QStringList{QStringLiteral("Gesamt")} + record.mid(3);
        QVERIFY2(cells.isEmpty() || shows(cells), qPrintable(record.join(QLatin1Char(';'))));
    }
    // The result is a label line followed by its value line.
    QVERIFY(shows({QStringLiteral("Ergebnis"), QStringLiteral("abgeschlossen")}));
    // Lines are joined with spaces so the check holds wherever the signature text breaks.
    QVERIFY(lines.join(QLatin1Char(' ')).contains(QStringLiteral("Unterschrift")));
}

void ProtocolsTest::pdfTextIsJournals_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("window, PDF") << "pdf";
    QTest::newRow("window, printer") << "printer";
    QTest::newRow("kwpctl journal --pdf") << "kwpctl";
}

void ProtocolsTest::pdfTextIsJournals() {
    QFETCH(QString, way);
    QTemporaryDir out;
    // The file name contains a non-ASCII character, so each way must write to such a path.
    const QString pdf = out.filePath(QStringLiteral("Protokoll März.pdf"));
    ProtocolsWindow window(run_->session.journalDirectory(), run_->messages);
    if (way == QLatin1String("pdf")) {
        QVERIFY(window.savePdf(pdf));
    } else if (way == QLatin1String("printer")) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        window.print(printer);
    } else {
        QProcess kwpctl;
        kwpctl.start(QStringLiteral(KWPCTL_PATH),
                     {QStringLiteral("journal"), QStringLiteral("--pdf"), journal_, pdf});
        QVERIFY(kwpctl.waitForFinished(60000));
        QCOMPARE(kwpctl.exitCode(), 0);
    }
    QString pageSize;
    const QString text = pdfText(pdf, &pageSize);
    // pdfinfo ends the page size with (A4) for A4 pages; all three ways must produce A4.
    QVERIFY2(pageSize.endsWith(QStringLiteral("(A4)")), qPrintable(pageSize));
    // Every figure of the totals and every value of the head is in the text as the journal
    // writes it.
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")));
    for (const QStringList &record : records_) {
        QStringList values;
        // Totals figures start at the fourth field. Head values are split on spaces because the
        // PDF text is split at whitespace too.
        if (record[0] == QLatin1String("Summe") || record[0] == QLatin1String("Gesamt"))
            values = record.mid(3);
        else if (record[0] == QLatin1String("Kopf") && record[1] != QLatin1String("Format"))
            values = record[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &value : values)
            QVERIFY2(words.contains(value), qPrintable(value + QStringLiteral(" in ") + way));
    }
    QVERIFY(text.contains(QStringLiteral("Eröffnungssatz")));
    QVERIFY(text.contains(QStringLiteral("Unterschrift der Sachbearbeitung")));
}

QTEST_MAIN(ProtocolsTest)
#include "tst_protocols.moc"
