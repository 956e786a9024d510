/*
 * Tests, without a window, what the ERP server's import is sent: the opening record built from
 * client keys and period, the server call line that wraps one record as a quoted M string
 * argument, the per-character check of record values against the windows-1252 charset, and the
 * advice text for unsuitable regional settings. Each data function supplies rows that its slot
 * with the same name fetches, passes to the function under test and compares.
 */
#include "export/ExportRecords.h"
#include "export/RecordCheck.h"
#include "export/ServerCallLine.h"
#include "gateway/ServerCharset.h"

#include <QTest>

// The records and the line that carries them: what the ERP server's import receives.
class ExportRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void openingRecord_data();
    void openingRecord();
    void callLine_data();
    void callLine();
    void reusedLineStartsClean();
    void check_data();
    void check();
    void regionalAdvice_data();
    void regionalAdvice();
};

void ExportRecordsTest::openingRecord_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("record");
    // The keys are taken as they are and joined to the period by three back-quotes: "3, 999, 1000"
    // and "202403" give "3, 999, 1000```202403". A single key follows the same rule.
    QTest::newRow("two clients") << "3, 999, 1000"
                                 << "202403"
                                 << "3, 999, 1000```202403";
    QTest::newRow("no client marked") << "1000"
                                      << "202312"
                                      << "1000```202312";
}

void ExportRecordsTest::openingRecord() {
    QFETCH(QString, keys);
    QFETCH(QString, period);
    QFETCH(QString, record);
    QCOMPARE(::openingRecord(keys, period), record);
}

// Printable characters stay inside double quotes, with each quote doubled. Control characters
// leave the string and are joined on as _$C(codes)_, and neighbouring ones share one $C, as "\r\n"
// becomes $C(13,10).
void ExportRecordsTest::callLine_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("argument");
    QTest::newRow("opening") << "3, 999, 1000```202403"
                             << "\"3, 999, 1000```202403\"";
    QTest::newRow("empty") << ""
                           << "\"\"";
    QTest::newRow("umlauts pass as they are") << "Müller`1234,5`"
                                              << "\"Müller`1234,5`\"";
    QTest::newRow("quote doubled") << "O\"Brien`"
                                   << "\"O\"\"Brien`\"";
    QTest::newRow("only a quote") << "\""
                                  << "\"\"\"\"";
    QTest::newRow("line feed") << "a\nb`"
                               << "\"a\"_$C(10)_\"b`\"";
    // A leading control keeps an empty "" segment before it, but a trailing control adds none
    // after it: "x\t" gives "x"_$C(9).
    QTest::newRow("CR LF at the start") << "\r\nx"
                                        << "\"\"_$C(13,10)_\"x\"";
    QTest::newRow("tab at the end") << "x\t"
                                    << "\"x\"_$C(9)";
    QTest::newRow("control then quote") << "\x01\""
                                        << "\"\"_$C(1)_\"\"\"\"";
    QTest::newRow("DEL") << "a\x7f"
                         << "\"a\"_$C(127)";
    // 70 control characters are expected to split into one $C of 64 codes and a second of 6,
    // joined directly by _ with no empty quotes between them.
    QString many(70, QChar(1));
    QString codes = QStringLiteral("\"\"_$C(") + QStringList(64, QStringLiteral("1")).join(',') +
                    QStringLiteral(")_$C(") + QStringList(6, QStringLiteral("1")).join(',') +
                    QStringLiteral(")");
    QTest::newRow("long control run split") << many << codes;
}

void ExportRecordsTest::callLine() {
    QFETCH(QString, record);
    QFETCH(QString, argument);
    // The expected line assigns the call's result to P0 and writes P0 only where $ZV contains
    // "MSM". Only the quoted argument changes from row to row.
    QCOMPARE(ServerCallLine::forRecord(record), QStringLiteral("S P0=$$WINKWP^BRKWPCOM(") +
                                                    argument +
                                                    QStringLiteral(") W:$F($ZV,\"MSM\") P0"));
}

// The first record ends inside a $C run ("a\n"). A second begin on the same object must discard
// that state, so that its finish equals a fresh forRecord of "b`".
void ExportRecordsTest::reusedLineStartsClean() {
    ServerCallLine line;
    line.begin();
    line.append(QStringView(u"a\n"));
    line.finish();
    line.begin();
    line.append(QStringView(u"b"));
    line.append(QChar('`'));
    QCOMPARE(line.finish(), ServerCallLine::forRecord(u"b`"));
}

void ExportRecordsTest::check_data() {
    QTest::addColumn<QString>("value");
    // When a problem is expected, the found text only has to contain that part, so the test does
    // not pin the rest of the German wording.
    QTest::addColumn<QString>("problem"); // a part of the German phrase, empty: no problem
    QTest::newRow("plain") << "1234,5"
                           << "";
    QTest::newRow("umlauts and sharp s") << "Größe Ärger Übel"
                                         << "";
    QTest::newRow("euro sign is in windows-1252") << "5 €"
                                                  << "";
    QTest::newRow("quote travels doubled") << "O\"Brien"
                                           << "";
    QTest::newRow("line break travels spelled out") << "a\r\nb"
                                                    << "";
    // The back-quote is refused even though windows-1252 can encode it, because the records put it
    // between values, as in "Müller`1234,5`".
    QTest::newRow("back-quote") << "a`b"
                                << "Backquote";
    QTest::newRow("polish L") << "Łódź"
                              << "„Ł“ (U+0141)";
    QTest::newRow("emoji") << "ok 😀"
                           << "„😀“ (U+1F600)";
}

void ExportRecordsTest::check() {
    QFETCH(QString, value);
    QFETCH(QString, problem);
    const auto charset = ServerCharset::byName(QStringLiteral("windows-1252"));
    QVERIFY(charset);
    // The check asks this predicate once per character. A character passes only if windows-1252
    // encodes it, and the encoded bytes are thrown away.
    RecordCheck check([&](QChar c) {
        QByteArray bytes;
        return charset->encode(QStringView(&c, 1), bytes, nullptr);
    });
    const QString found = check.problem(value);
    if (problem.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found));
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

// What the refusal under unsuitable regional settings tells the user: what was found, and only
// the change that helps (Wine's German settings write the short date d.M.yyyy).
void ExportRecordsTest::regionalAdvice_data() {
    // Each row probes a locale, whether it is German, how -1234.5 is written, how 1 March 2024 is
    // written, and the short date format. It also lists the parts the advice must contain and one
    // part it must leave out.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("notSaid");
    QTest::newRow("German, short date d.M.yyyy")
        << "de_DE" << true << "-1234,5"
        << "1.3.2024"
        << "d.M.yyyy"
        << QStringList{"(de_DE)",
                       "\u201E1.3.2024\u201C",
                       "\u201Ed.M.yyyy\u201C",
                       "Datumsformat \u201Edd.MM.yyyy\u201C",
                       "Locale=de_DE",
                       "Neustart"}
        << "auf Deutsch";
    QTest::newRow("German, decimal point")
        << "de_CH" << true << "-1234.5"
        << "01.03.2024"
        << "dd.MM.yy" << QStringList{"\u201E-1234.5\u201C", "Dezimaltrennzeichen", "Neustart"}
        << "Datum";
    QTest::newRow("English") << "en_US" << false << "-1234.5"
                             << "3/1/2024"
                             << "M/d/yy"
                             << QStringList{"(en_US)", "auf Deutsch", "Locale=de_DE", "Neustart"}
                             << "Dezimaltrennzeichen";
}

void ExportRecordsTest::regionalAdvice() {
    QFETCH(QString, locale);
    QFETCH(bool, german);
    QFETCH(QString, number);
    QFETCH(QString, date);
    QFETCH(QString, format);
    QFETCH(QStringList, said);
    QFETCH(QString, notSaid);
    const QString text =
        regionalSettingsProblem(RegionalProbe{locale, german, number, date, format});
    for (const QString &part : said)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing: ") + text));
    QVERIFY2(!text.contains(notSaid), qPrintable(text));
    // With the German forms -1234,5 and dd.MM.yyyy, every row's locale gives an empty text, en_US
    // with german false included. So the refusal comes from the probed formats, not from the
    // locale name alone.
    QVERIFY(regionalSettingsProblem(
                RegionalProbe{locale, german, "-1234,5", "01.03.2024", "dd.MM.yyyy"})
                .isEmpty());
}

QTEST_GUILESS_MAIN(ExportRecordsTest)
#include "tst_exportrecords.moc"
