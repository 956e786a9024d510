#pragma once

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

// The repeat check.
inline QString repeatHeading(const QString &period, const QString &server, const QString &company,
                             const QString &branch) {
    return (server.isEmpty()
                ? QStringLiteral("Für die Periode %1 gibt es schon Exporte (Firma %3, Filiale %4) "
                                 "mit Mandanten dieser Auswahl:")
                : QStringLiteral("Für die Periode %1 gibt es schon Exporte an den ERP-Server %2 "
                                 "(Firma %3, Filiale %4) mit Mandanten dieser Auswahl:"))
        .arg(period, server, company, branch);
}
inline QString repeatRun(const QString &when, const QString &user, const QString &workstation,
                         const QString &clients, const QString &what) {
    return QStringLiteral("\u2022 %1 von %2 am Arbeitsplatz %3, Mandanten %4: %5")
        .arg(when, user, workstation, clients, what);
}
inline QString repeatCompleted(const QString &records) {
    return QStringLiteral("abgeschlossen, %1 Sätze übernommen").arg(records);
}
inline QString repeatStopped(const QString &outcome, const QString &records) {
    return QStringLiteral("%1, nicht abgeschlossen; %2 Sätze sicher übernommen")
        .arg(outcome, records);
}
inline QString repeatUncertain(const QString &range) {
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
    return QStringLiteral("Periode %1, Mandanten %2: die Summen der Zeilen, die „Export“ "
                          "jetzt senden würde, genau wie das Exportjournal sie rechnet (gelesen "
                          "um %3).")
        .arg(period, clients, time);
}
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

} // namespace ExportTexts
