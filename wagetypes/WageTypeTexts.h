/*
 * Returns the German texts of the wage-type assignment as functions: window and grid labels,
 * messages for a failed load, for unread assignments and for saving, the backup file's messages,
 * and the period query's messages. Every message for a window that cannot open starts with
 * notOpened, and messages with placeholders fill them through QString::arg.
 */
#pragma once

#include <QString>
#include <QStringList>

// The German texts of the wage-type assignment, each in one place.
namespace WageTypeTexts {

inline QString caption() {
    return QStringLiteral("Lohnarten Zuordnung");
}
inline QString saveButton() {
    return QStringLiteral("Speichern");
}
inline QString leaveButton() {
    return QStringLiteral("Ausstieg");
}
// The wage types' column headings.
inline QStringList wageTypeHeadings() {
    // There are four headings, one for each of the grid columns 1 to 4 of WageTypeSheet.
    return {QStringLiteral("LA"), QStringLiteral("Bezeichnung"), QStringLiteral("Zuord. Anzahl"),
            QStringLiteral("Zuord. Betrag")};
}
// The categories' column headings.
inline QStringList categoryHeadings() {
    return {QStringLiteral("Nr."), QStringLiteral("Bezeichnung")};
}
// What screen readers call the two grids.
inline QString wageTypesName() {
    return QStringLiteral("Lohnarten");
}
inline QString categoriesName() {
    return QStringLiteral("Kategorien");
}
inline QString notOpened() {
    // Each message for a failed load starts with this sentence, and the reason follows it.
    return QStringLiteral("Die Lohnarten-Zuordnung kann nicht geöffnet werden.");
}
inline QString percentUnanswered() {
    return notOpened() + QStringLiteral(" Der ERP-Server hat die Prüfung der Anmeldung nicht "
                                        "beantwortet.");
}
inline QString percentNotSet() {
    // Shown when the percent check answers anything other than "1".
    return notOpened() +
           QStringLiteral(" Die Anmeldung am ERP-Server hat das Trennzeichen der Zuordnungen "
                          "(die Variable %) nicht auf das Zeichen ` gesetzt; gelesene "
                          "Zuordnungen wären falsch und ein Speichern würde sie verfälschen. "
                          "Bitte neu anmelden.");
}
inline QString queryFailed() {
    return notOpened() + QStringLiteral(" Die Lohnarten der Lohndatenbank konnten nicht gelesen "
                                        "werden.");
}
inline QString connectionLost() {
    return notOpened() + QStringLiteral(" Die Verbindung zum ERP-Server ist abgebrochen; es "
                                        "wurde nichts verändert.");
}
inline QString unread(const QStringList &keys) {
    // The keys are joined with a comma and a space, for example "100, 200".
    return QStringLiteral("Die Zuordnung folgender Lohnarten konnte nicht vom ERP-Server gelesen "
                          "werden: %1. Sie bleibt beim Speichern auf dem ERP-Server, wie sie ist, "
                          "solange Sie nicht beide Zuordnungen der Lohnart neu setzen.")
        .arg(keys.join(QStringLiteral(", ")));
}
// Shown in the count or amount cell of a row whose field could not be read.
inline QString unreadCell() {
    return QStringLiteral("(nicht gelesen)");
}
inline QString writeFailed(const QString &key, int written) {
    // %1 appears twice and both places get the key; %2 is the number of wage types written before
    // it.
    return QStringLiteral(
               "Die Zuordnung wurde nicht vollständig gespeichert: Die Lohnart %1 konnte nicht "
               "geschrieben werden. Gespeichert sind die neuen Zuordnungen von %2 Lohnarten "
               "vor ihr. Die Lohnart %1, alle folgenden und jene, deren Zuordnung Sie entfernt "
               "haben, behalten ihre bisherige Zuordnung auf dem ERP-Server. Ihre Änderungen "
               "sind im Fenster erhalten; bitte erneut speichern.")
        .arg(key)
        .arg(written);
}
inline QString cleanupFailed() {
    // Used both when listing the stored nodes fails and when a removal line fails.
    return QStringLiteral(
        "Die Zuordnung wurde nicht vollständig gespeichert: Die neuen Zuordnungen sind auf dem "
        "ERP-Server, aber entfernte Zuordnungen und Einträge von Lohnarten, die es nicht mehr "
        "gibt, konnten nicht alle gelöscht werden. Ihre Änderungen sind im Fenster erhalten; "
        "bitte erneut speichern.");
}
inline QString notWhileExporting() {
    return QStringLiteral("Die Zuordnung kann nicht gespeichert werden, solange ein Export läuft, "
                          "denn der ERP-Server kann die übernommenen Zeilen nach ihr einordnen. "
                          "Ihre Änderungen bleiben im Fenster; bitte nach dem Ende des Exports "
                          "speichern.");
}
inline QString badListing() {
    // Shown when a batch of the node listing cannot be parsed.
    return QStringLiteral("Der ERP-Server hat die Liste der gespeicherten Zuordnungen in "
                          "unerwarteter Form beantwortet.");
}

// The backup file of kwpctl (AssignmentFile).
inline QString backupLine(qsizetype line, const QString &why) {
    return QStringLiteral("Zeile %1 der Sicherung: %2").arg(line).arg(why);
}
inline QString backupEmpty(const QString &head) {
    return QStringLiteral("Die Sicherung ist leer; eine Sicherung beginnt mit der Zeile "
                          "\u201E%1\u201C.")
        .arg(head);
}
inline QString backupForeign(const QString &head) {
    return QStringLiteral("Die Datei ist keine Sicherung der Lohnarten-Zuordnung: ihre erste "
                          "Zeile lautet nicht \u201E%1\u201C.")
        .arg(head);
}
inline QString backupCut(const QString &lastLine) {
    return QStringLiteral("Die Sicherung ist unvollständig: ihre letzte Zeile "
                          "\u201E%1\u201C fehlt.")
        .arg(lastLine);
}
// named is the count given by the last line, and found is the number of entries read.
inline QString backupCountDiffers(qsizetype named, qsizetype found) {
    return QStringLiteral("Die Sicherung ist unvollständig: ihre letzte Zeile nennt %1 Einträge, "
                          "sie enthält aber %2.")
        .arg(named)
        .arg(found);
}
inline QString backupTwoSeparators() {
    // These fragments describe the line format: a wage type and its assignment separated by
    // exactly one unescaped ";", where a backslash may stand only before a backslash, a ";" or
    // xHH.
    return QStringLiteral("mehr als ein \u201E;\u201C ohne vorangestellten \\.");
}
inline QString backupBadEscape() {
    return QStringLiteral("\u201E\\\u201C steht nicht vor \\, ; oder xHH.");
}
inline QString backupNoSeparator() {
    return QStringLiteral("es fehlt das \u201E;\u201C zwischen Lohnart und Zuordnung.");
}
inline QString backupEmptyKey() {
    return QStringLiteral("die Lohnart ist leer.");
}
inline QString backupKeyTwice(const QString &key) {
    return QStringLiteral("die Lohnart %1 steht ein zweites Mal.").arg(key);
}
// A value that the server's character set cannot hold or that makes the line too long.
inline QString valueCannotTravel(const QString &key, const QString &problem) {
    // The two-argument arg fills %1 and %2 in a single pass.
    return QStringLiteral("Die Zuordnung der Lohnart %1 kann nicht an den ERP-Server gesendet "
                          "werden: %2 Es wurde nichts gespeichert.")
        .arg(key, problem);
}

inline QString periodLinesNotRead() {
    return QStringLiteral("Die Lohnzeilen der Periode konnten nicht gelesen "
                          "werden.");
}
inline QString noWageTypeColumn(int columns) {
    // Column 15 is wageTypeColumn 14 of PeriodWageTypes, counted from 1.
    return QStringLiteral("Die Abfrage liefert keine Spalte der Lohnart (Spalte "
                          "15); sie hat nur %1 Spalten.")
        .arg(columns);
}

// The head line and the start of the last line of a backup of the assignment.
inline QString backupHead() {
    // A backup starts with this head line and ends with a line made of backupLastLinePrefix and
    // its entry count; backupEmpty, backupForeign, backupCut and backupCountDiffers report on
    // these lines.
    return QStringLiteral("KWP-Import Lohnarten-Zuordnung, Format 1");
}
inline QString backupLastLinePrefix() {
    return QStringLiteral("Ende der Sicherung, Einträge: ");
}
} // namespace WageTypeTexts
