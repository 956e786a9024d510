/*
 * Holds the export's German user texts as inline functions in one namespace, each returning a new
 * QString built from a literal. Texts with blanks fill them with QString::arg: the multi-argument
 * form fills every placeholder in one pass, so a value that itself contains something like %1
 * stays as it is, while chained arg calls each fill the lowest placeholder still left. Some texts
 * come back unfilled, or begin or end with a space, so that callers can fill them or join them to
 * other texts. Texts that name a record read number 0 as the opening record and any other number
 * as a line.
 */
#pragma once

#include <QDir>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The German texts of the export: its windows, protocols, totals and repeat check, each written
// once; the windows and kwpctl both use them.
namespace ExportTexts {

// What screen readers call the progress meter.
inline QString meterName() {
    return QStringLiteral("Exportfortschritt");
}

// The run: what it refuses before anything is sent, where it stops, what the server took.
inline QString nothingSent() {
    return QStringLiteral("Es wurde nichts an den ERP-Server gesendet.");
}
inline QString readFailure() {
    return QStringLiteral("Beim Lesen der Lohndaten ist ein Fehler aufgetreten; der Export wurde "
                          "abgebrochen.");
}
// Unlike readFailure, this one says nothing of an abort and ends with a space, so that another
// text can be joined straight after it.
inline QString readFailureBeforeSending() {
    return QStringLiteral("Beim Lesen der Lohndaten ist ein Fehler aufgetreten. ");
}
inline QString closedDatabase() {
    return QStringLiteral(
        "Die Verbindung zur Lohndatenbank wurde während des Exports geschlossen.");
}
inline QString programEnded() {
    return QStringLiteral("Das Programm wurde während des Exports beendet.");
}
// Ends with a space, like readFailureBeforeSending, so that a following text can be joined on
// without adding a separator.
inline QString queryNotRun() {
    return QStringLiteral("Die Exportabfrage konnte nicht ausgeführt werden. ");
}
// The longest allowed length fills the single placeholder; for example, openingTooLong(250) names
// 250 characters. The trailing space leaves room for an appended text.
inline QString openingTooLong(int longest) {
    return QStringLiteral("Der Eröffnungssatz (Mandantenliste und Periode) ist länger als die %1 "
                          "Zeichen, die der ERP-Server in einer Zeile annimmt; bitte weniger "
                          "Mandanten markieren. ")
        .arg(longest);
}
// The heading of a result column the preview grid does not show.
inline QString svnrHeading() {
    return QStringLiteral("Svnr"); // added to the grid at start-up
}
// Only the number goes in: columnHeading(4) gives "Spalte 4".
inline QString columnHeading(int column) {
    return QStringLiteral("Spalte %1").arg(column);
}
// Filled in one pass, so a sequence like %1 inside the employee number or the problem text is not
// replaced a second time. The problem is meant to be a clause that follows the employee, such as
// the text of backquoteInValue or lineTooLong.
inline QString valueCannotTravel(const QString &heading, const QString &employee,
                                 const QString &problem) {
    return QStringLiteral("Der Wert in der Spalte „%1“ bei DN-Nr. %2 %3. Ein solcher Wert kann "
                          "nicht an den ERP-Server gesendet werden.")
        .arg(heading, employee, problem);
}
// Chained arg calls: the column fills %1 first, and the value then fills %2, which is the only
// placeholder left.
inline QString valueDetails(int column, const QString &value) {
    return QStringLiteral("Spalte %1, Wert: %2").arg(column).arg(value);
}
// Reads as a clause that continues valueCannotTravel's sentence. For example, lineTooLong(312,
// 250) gives "macht die Zeile an den ERP-Server 312 Zeichen lang; er nimmt höchstens 250 an".
inline QString lineTooLong(qsizetype length, int longest) {
    return QStringLiteral("macht die Zeile an den ERP-Server %1 Zeichen lang; er nimmt höchstens "
                          "%2 an")
        .arg(length)
        .arg(longest);
}
// A record by its number: the opening record (0) or line n, as the subject of a sentence and
// after "Auf".
inline QString record(qint64 number) {
    // record(0) gives "Der Eröffnungssatz des Exports" and record(3) gives "Zeile 3 des Exports".
    // Negative numbers are not treated specially and would read as "Zeile -1".
    return number == 0 ? QStringLiteral("Der Eröffnungssatz des Exports")
                       : QStringLiteral("Zeile %1 des Exports").arg(number);
}
// The accusative form for use after "Auf". Only the opening record's wording changes ("den"
// instead of "Der"), because "Zeile n" reads the same in both cases.
inline QString recordAfterOn(qint64 number) {
    return number == 0 ? QStringLiteral("den Eröffnungssatz des Exports")
                       : QStringLiteral("Zeile %1 des Exports").arg(number);
}
// Builds on recordAfterOn, so noAnswer(0) reads "Auf den Eröffnungssatz des Exports kam keine
// Antwort ...".
inline QString noAnswer(qint64 number) {
    return QStringLiteral("Auf %1 kam keine Antwort vom ERP-Server; der Export wurde abgebrochen.")
        .arg(recordAfterOn(number));
}
// Builds on record, so the record is the subject of the sentence: notReached(2) begins "Zeile 2
// des Exports hat ...".
inline QString notReached(qint64 number) {
    return QStringLiteral("%1 hat den ERP-Server nicht erreicht; der Export wurde abgebrochen.")
        .arg(record(number));
}
// Always words the record as a line, with no special case for 0.
inline QString haltedOnServer(qint64 number) {
    return QStringLiteral("Zeile %1 des Exports wurde auf dem ERP-Server nicht ausgeführt: der "
                          "Export wurde dort angehalten, bevor sie an der Reihe war. Der Export "
                          "wurde abgebrochen.")
        .arg(number);
}
// For the developer: why the run's progress could not be asked after lost answers.
inline QString progressUnread(const QString &why) {
    // Starts with a space so it can be added to the end of another message.
    return QStringLiteral(" Stand des Laufs nicht lesbar: %1").arg(why);
}
inline QString takenNone() {
    return QStringLiteral("Der ERP-Server hat keinen Datensatz übernommen.");
}
// Picks the singular for exactly one line: takenLines(1) gives "... und 1 Zeile übernommen",
// takenLines(5) gives "... und 5 Zeilen übernommen". Zero gets no special case here and would give
// "0 Zeilen".
inline QString takenLines(qint64 lines) {
    return lines == 1
               ? QStringLiteral("Der ERP-Server hat den Eröffnungssatz und 1 Zeile übernommen.")
               : QStringLiteral("Der ERP-Server hat den Eröffnungssatz und %1 Zeilen übernommen.")
                     .arg(lines);
}
inline QString uncertainRange(qint64 first, qint64 last) {
    return QStringLiteral(
               " Die Zeilen %1 bis %2 wurden vollständig gesendet, die Antworten blieben "
               "aus: ob der ERP-Server sie übernommen hat, ist nicht bekannt. Bitte vor "
               "einem neuen Export auf dem ERP-Server prüfen; es wird nichts erneut "
               "gesendet.")
        .arg(first)
        .arg(last);
}
// The singular version of uncertainRange. Number 0 becomes "Der Eröffnungssatz" and any other
// number n becomes "Zeile n", each followed by the same sentence about the missing answer.
inline QString uncertainRecord(qint64 number) {
    return QLatin1Char(' ') +
           (number == 0 ? QStringLiteral("Der Eröffnungssatz")
                        : QStringLiteral("Zeile %1").arg(number)) +
           QStringLiteral(" wurde vollständig gesendet, die Antwort blieb aus: ob der ERP-Server "
                          "sie übernommen hat, ist nicht bekannt. Bitte vor einem neuen Export auf "
                          "dem ERP-Server prüfen; es wird nichts erneut gesendet.");
}

// The repeat check.
inline QString repeatHeading(const QString &period, const QString &server, const QString &company,
                             const QString &branch) {
    // An empty server name chooses the wording that names no server. The four values then go
    // through one multi-argument arg call in either case.
    return (server.isEmpty()
                ? QStringLiteral("Für die Periode %1 gibt es schon Exporte (Firma %3, Filiale %4) "
                                 "mit Mandanten dieser Auswahl:")
                : QStringLiteral("Für die Periode %1 gibt es schon Exporte an den ERP-Server %2 "
                                 "(Firma %3, Filiale %4) mit Mandanten dieser Auswahl:"))
        .arg(period, server, company, branch);
}
inline QString repeatRun(const QString &when, const QString &user, const QString &workstation,
                         const QString &clients, const QString &what) {
    // Begins with a bullet character (U+2022) and fills all five values in one pass.
    return QStringLiteral("\u2022 %1 von %2 am Arbeitsplatz %3, Mandanten %4: %5")
        .arg(when, user, workstation, clients, what);
}
inline QString repeatCompleted(const QString &records) {
    return QStringLiteral("abgeschlossen, %1 Sätze übernommen").arg(records);
}
inline QString repeatStopped(const QString &outcome, const QString &records) {
    // The outcome comes first, then the count of records taken for certain:
    // repeatStopped("abgebrochen", "12") gives "abgebrochen, nicht abgeschlossen; 12 Sätze sicher
    // übernommen".
    return QStringLiteral("%1, nicht abgeschlossen; %2 Sätze sicher übernommen")
        .arg(outcome, records);
}
inline QString repeatUncertain(const QString &range) {
    // Starts with a comma and space so it can be appended after a count.
    return QStringLiteral(", ungewiss: %1").arg(range);
}
inline QString repeatUnended() {
    return QStringLiteral("begonnen und nie beendet (oder noch im Gang); wie viele Sätze der "
                          "ERP-Server übernommen hat, sagt das Journal nicht");
}
inline QString repeatServerNote() {
    return QStringLiteral(" (Vermerk auf dem ERP-Server)");
}
inline QString repeatMore(qsizetype count) {
    // repeatMore(3) gives "• und 3 weitere".
    return QStringLiteral("\u2022 und %1 weitere").arg(count);
}
inline QString repeatConsequence() {
    return QStringLiteral("Ein neuer Export sendet alle Lohnzeilen dieser Auswahl noch einmal; "
                          "was der ERP-Server davon schon hat, hätte er dann doppelt.");
}
inline QString repeatQuestionTitle() {
    return QStringLiteral("Periode schon exportiert");
}
inline QString repeatQuestion() {
    return QStringLiteral("Trotzdem exportieren?");
}
inline QString repeatRefused() {
    return QStringLiteral("Es wurde nichts gesendet. Mit --again wird trotzdem exportiert.");
}
inline QString repeatServerUnasked(const QString &why) {
    return QStringLiteral("Der Vermerk abgeschlossener Exporte auf dem ERP-Server konnte nicht "
                          "gelesen werden (%1).")
        .arg(why);
}
inline QString repeatConfirmed(const QString &runs) {
    return QStringLiteral("bestätigt; frühere Läufe: %1").arg(runs);
}
inline QString serverRecordUnavailable() {
    return QStringLiteral("nein: der Zeilendienst führt keinen Vermerk abgeschlossener Exporte");
}

// The protocols.
inline QString protocolTitle(const QString &begun, const QString &period) {
    return QStringLiteral("Exportprotokoll %1, Periode %2").arg(begun, period);
}
inline QString protocolTitle(const QString &fileName) {
    return QStringLiteral("Exportprotokoll %1").arg(fileName);
}
inline QString protocolIncomplete(const QString &outcome) {
    return QStringLiteral("Das Journal dieses Laufs ist nicht vollständig: %1.").arg(outcome);
}
inline QString protocolHead() {
    return QStringLiteral("Lauf");
}
inline QString protocolTotals() {
    return QStringLiteral("Kontrollsummen der vom ERP-Server übernommenen Zeilen");
}
inline QString protocolNoTotals() {
    return QStringLiteral("Das Journal enthält keine Kontrollsummen.");
}
inline QString protocolEnd() {
    return QStringLiteral("Ergebnis");
}
inline QString protocolNoEnd() {
    return QStringLiteral("Das Journal enthält kein Ergebnis.");
}
inline QString protocolSignature() {
    // Contains HTML <br> line breaks, so it lays out as intended only where the text is shown as
    // rich text or HTML.
    return QStringLiteral("Geprüft am: ______________________<br><br><br>Unterschrift der "
                          "Sachbearbeitung: __________________________________");
}
inline QString protocolFile(const QString &path) {
    return QStringLiteral("Journal: %1").arg(path);
}
inline QString grandTotal() {
    return QStringLiteral("Gesamt");
}
inline QStringList totalsHeadings() {
    return {QStringLiteral("Mandant"), QStringLiteral("L.Art."), QStringLiteral("Zeilen"),
            QStringLiteral("Anz."), QStringLiteral("Betrag")};
}

// The window "Exportprotokolle".
inline QString protocolsCaption() {
    return QStringLiteral("Exportprotokolle");
}
inline QString protocolsFolder(const QString &folder, qsizetype runs, bool more) {
    // Which wording is used depends on more, and the folder always fills %1 and the count %2. In
    // the "more" wording %2 comes before %1 in the sentence, but the placeholders are numbered, so
    // the values still land in the right places.
    return (more ? QStringLiteral("Die neuesten %2 Exportläufe aus dem Journalordner %1 (ältere "
                                  "sind nicht aufgeführt):")
                 : QStringLiteral("Exportläufe aus dem Journalordner %1, neueste zuerst (%2):"))
        .arg(folder)
        .arg(runs);
}
inline QString runsListName() {
    return QStringLiteral("Exportläufe, neueste zuerst");
}
inline QList<QPair<QString, int>> runsColumns() {
    // Each pair holds a column heading and an integer. The seven pairs come back in the order they
    // are written here.
    return {{QStringLiteral("Beginn"), 95},           {QStringLiteral("Benutzer"), 120},
            {QStringLiteral("Arbeitsplatz"), 90},     {QStringLiteral("Periode"), 50},
            {QStringLiteral("Mandanten"), 80},        {QStringLiteral("Ergebnis"), 130},
            {QStringLiteral("Sätze übernommen"), 100}};
}
inline QString protocolViewName() {
    return QStringLiteral("Protokoll des gewählten Exportlaufs");
}
inline QString noRuns() {
    return QStringLiteral("Im Journalordner liegt kein Exportjournal.");
}
inline QString printButton() {
    return QStringLiteral("&Drucken ...");
}
inline QString pdfButton() {
    return QStringLiteral("Als &PDF speichern ...");
}
inline QString reloadButton() {
    return QStringLiteral("&Aktualisieren");
}
inline QString closeButton() {
    return QStringLiteral("&Schließen");
}
inline QString printDialogCaption() {
    return QStringLiteral("Exportprotokoll drucken");
}
inline QString pdfDialogCaption() {
    return QStringLiteral("Exportprotokoll als PDF speichern");
}
inline QString pdfFilter() {
    return QStringLiteral("PDF-Dateien (*.pdf)");
}
// The path is inserted exactly as given, without changing its separators.
inline QString pdfNotOpened(const QString &path) {
    return QStringLiteral("Das Protokoll liegt als PDF in „%1“, konnte aber nicht zum "
                          "Drucken geöffnet werden; bitte die Datei selbst öffnen und drucken.")
        .arg(path);
}

// The window "Summen der Vorschau".
inline QString totalsCaption() {
    return QStringLiteral("Summen der Vorschau");
}
inline QString totalsListName() {
    return QStringLiteral("Kontrollsummen je Mandant und Lohnart, zuletzt die Gesamtsumme");
}
inline QString totalsHeading(const QString &period, const QString &clients, const QString &time) {
    // Filled in one pass with the period, the list of clients and the time.
    return QStringLiteral("Periode %1, Mandanten %2: die Summen der Zeilen, die „Export“ "
                          "jetzt senden würde, genau wie das Exportjournal sie rechnet (gelesen "
                          "um %3).")
        .arg(period, clients, time);
}
// When details is empty, no parentheses are added; details "X" adds " (X)" straight after the
// message. Period, clients, message and that suffix fill %1 to %4 in a single pass.
inline QString totalsFailed(const QString &period, const QString &clients, const QString &message,
                            const QString &details) {
    return QStringLiteral("Periode %1, Mandanten %2: %3%4")
        .arg(period, clients, message,
             details.isEmpty() ? QString() : QStringLiteral(" (") + details + QLatin1Char(')'));
}
inline QString totalsDuringExport() {
    return QStringLiteral("Während ein Export läuft, liest dieses Fenster die Lohndatenbank "
                          "nicht; nach dem Export zeigt „Aktualisieren“ die Summen.");
}
inline QString totalsButton() {
    return QStringLiteral("&Summen ...");
}

// The journal: why a run does not begin or its journal stays incomplete.
inline QString journalNotCreated(const QString &directory, const QString &why) {
    // QDir::toNativeSeparators shows the folder with the platform's separators, for example
    // backslashes on Windows. The quotes are the German low opening mark (U+201E) and the closing
    // mark (U+201C).
    return QStringLiteral("Das Exportjournal kann im Ordner \u201E%1\u201C nicht angelegt "
                          "werden (%2). Ohne Journal wird nicht exportiert; bitte den "
                          "Ordner unter [Export] JournalDirectory der Einstellungsdatei "
                          "prüfen.")
        .arg(QDir::toNativeSeparators(directory), why);
}
inline QString journalFolderNotCreated() {
    return QStringLiteral("der Ordner kann nicht angelegt werden");
}
inline QString journalNotWritten(const QString &path, const QString &why) {
    return QStringLiteral("Das Exportjournal \u201E%1\u201C kann nicht geschrieben werden "
                          "(%2). Ohne Journal wird nicht exportiert.")
        .arg(QDir::toNativeSeparators(path), why);
}
inline QString journalEndNotWritten(const QString &path, const QString &why) {
    return QStringLiteral("Das Ende des Exportjournals \u201E%1\u201C konnte nicht "
                          "geschrieben werden (%2); das Journal ist unvollständig.")
        .arg(QDir::toNativeSeparators(path), why);
}

// The meter's text.
inline QString meterText(qint64 position, qint64 upper) {
    // meterText(5, 120) gives "Zeile 5 von 120".
    return QStringLiteral("Zeile %1 von %2").arg(position).arg(upper);
}

// Why a value cannot travel in a record (after the column's name).
inline QString backquoteInValue() {
    return QStringLiteral("enthält ein Backquote-Zeichen (`), das die Felder des "
                          "Datensatzes trennt");
}
// The text already puts "U+" in front of the code, so code is passed without that prefix.
inline QString characterNotInCharset(const QString &shown, const QString &code) {
    return QStringLiteral("enthält das Zeichen „%1“ (U+%2), das der Zeichensatz des "
                          "ERP-Servers nicht darstellen kann")
        .arg(shown, code);
}

// Regional settings that would send numbers or dates the server does not read.
inline QString numbersFound(const QString &number) {
    // numbersFound and numbersNeeded are meant to fill regionalSettingsWrong's "found" and
    // "needed" slots, and numbersChange its list of changes for chooseInRegionalSettings.
    return QStringLiteral("Zahlen als \u201E%1\u201C").arg(number);
}
inline QString numbersNeeded(const QString &number) {
    return QStringLiteral("Zahlen mit Dezimalkomma (\u201E%1\u201C)").arg(number);
}
inline QString numbersChange() {
    return QStringLiteral("das Dezimaltrennzeichen \u201E,\u201C");
}
inline QString datesFound(const QString &date, const QString &format) {
    return QStringLiteral("Datumsangaben als \u201E%1\u201C (kurzes Datumsformat "
                          "\u201E%2\u201C)")
        .arg(date, format);
}
inline QString datesNeeded(const QString &date) {
    return QStringLiteral("Datumsangaben mit zweistelligem Tag und Monat und "
                          "vierstelligem Jahr (\u201E%1\u201C)")
        .arg(date);
}
inline QString datesChange() {
    return QStringLiteral("das kurze Datumsformat \u201Edd.MM.yyyy\u201C");
}
inline QString chooseInRegionalSettings(const QString &changes) {
    return QStringLiteral("in den Regionaleinstellungen %1 wählen").arg(changes);
}
inline QString regionalSettingsToGerman() {
    return QStringLiteral("die Regionaleinstellungen auf Deutsch (Deutschland oder "
                          "Österreich) stellen");
}
inline QString regionalSettingsWrong(const QString &localeName, const QString &found,
                                     const QString &needed, const QString &settings,
                                     const QString &iniPath) {
    // Five values go in one pass: the locale name, what would be sent, what the server needs, the
    // settings to change, and the ini path, which is shown with native separators.
    return QStringLiteral("Mit den Regionaleinstellungen dieses Arbeitsplatzes (%1) würden %2 "
                          "gesendet; der ERP-Server braucht %3. Bitte %4 oder in der "
                          "Einstellungsdatei \u201E%5\u201C unter [Regional] die Zeile "
                          "Locale=de_DE eintragen. Beides gilt erst nach einem Neustart des "
                          "Programms.")
        .arg(localeName, found, needed, settings, QDir::toNativeSeparators(iniPath));
}

// Reading journals: why a file is no journal or an incomplete one, as the protocols list it.
inline QString journalNotAFile() {
    return QStringLiteral("keine gewöhnliche Datei");
}
inline QString journalTooLarge() {
    return QStringLiteral("größer als 16 MiB, kein Exportjournal");
}
inline QString journalNotUtf8() {
    return QStringLiteral("keine UTF-8-Datei, kein Exportjournal");
}
inline QString notAJournal() {
    return QStringLiteral("kein Exportjournal");
}
inline QString journalOtherFormat() {
    return QStringLiteral("kein Exportjournal dieses Formats");
}
inline QString journalEndsMidLine() {
    return QStringLiteral("die Datei endet mitten in einer Zeile");
}
inline QString journalEndPartly() {
    return QStringLiteral("das Ende des Laufs fehlt zum Teil");
}
inline QString journalNeverEnded() {
    return QStringLiteral("der Lauf hat begonnen und nie geendet");
}
inline QString runUnended() {
    return QStringLiteral("begonnen, nicht beendet");
}
inline QString runCut(const QString &problem) {
    // Put together with + rather than arg, so any % characters in problem are kept exactly as
    // written.
    return QStringLiteral("unvollständig: ") + problem;
}
inline QString runUnreadable(const QString &problem) {
    return QStringLiteral("nicht gelesen: ") + problem;
}
inline QString pdfNotWritten(const QString &path, const QString &why) {
    return QStringLiteral("Die PDF-Datei \u201E%1\u201C kann nicht geschrieben werden (%2).")
        .arg(QDir::toNativeSeparators(path), why);
}

// The journal's values: a run's outcome, the records it names, yes and no.
inline QString outcomeCompleted() {
    return QStringLiteral("abgeschlossen");
}
inline QString outcomeRefused() {
    return QStringLiteral("abgelehnt");
}
inline QString outcomeStopped() {
    return QStringLiteral("abgebrochen");
}
inline QString outcomeNotStarted() {
    return QStringLiteral("nicht begonnen");
}
inline QString outcomeAbandoned() {
    return QStringLiteral("Programm beendet");
}
// %1 client, %2 employee, %3 wage type, %4 count, %5 amount.
inline QString uncertainLine() {
    // Returned unfilled: the caller supplies the five values in the order listed above.
    return QStringLiteral("Mandant %1, DN-Nr. %2, L.Art. %3, Anz. %4, Betrag %5");
}
inline QString openingRecord() {
    return QStringLiteral("Eröffnungssatz");
}
inline QString recordLine(qint64 line) {
    return QStringLiteral("Zeile %1").arg(line);
}
// The first record in doubt (as recordLine names it) and the number of the last.
inline QString recordRange() {
    // Also returned unfilled, for the caller to fill with two values.
    return QStringLiteral("%1 bis %2");
}
inline QString yes() {
    return QStringLiteral("ja");
}
inline QString no() {
    return QStringLiteral("nein");
}
inline QString uncertainSuffix(qint64 records) {
    // uncertainSuffix(3) gives " +3 ungewiss", with a leading space so it can follow a count
    // directly.
    return QStringLiteral(" +%1 ungewiss").arg(records);
}
// A sum that cannot be given.
inline QString invalidSum() {
    return QStringLiteral("ungültig");
}
// The progress window's button.
inline QString okButton() {
    return QStringLiteral("OK");
}
// The progress window's caption.
inline QString progressTitle() {
    return QStringLiteral("Export läuft");
}
// Between the parts of a list in a sentence.
inline QString listAnd() {
    return QStringLiteral(" und ");
}
} // namespace ExportTexts
