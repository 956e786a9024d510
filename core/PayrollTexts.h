/*
 * Holds the German messages shown to users, as inline functions that return QString, so each text
 * is written in one place. Messages with placeholders fill them through QString::arg; iniUnusable
 * is returned unfilled for its callers to complete.
 */
#pragma once

#include <QString>
#include <QStringList>

// The German texts of the payroll side (database, query file, preview), each written once;
// the main window and kwpctl both use them.
namespace PayrollTexts {

inline QString databaseNotOpened(const QString &source) {
    // source is put into the parentheses after the sentence.
    return QStringLiteral("Die Lohndatenbank konnte nicht geöffnet werden (%1).").arg(source);
}
inline QString queryFileNotRead(const QString &fileName, const QString &directory) {
    return QStringLiteral("Die Abfragedatei \u201E%1\u201C im Ordner \u201E%2\u201C konnte nicht "
                          "gelesen werden. Das Programm liest sie aus dem Ordner, in dem es "
                          "gestartet wird; sein Eintrag im Startmenü startet es im Datenordner, "
                          "in den der ERP-Administrator sie legt.")
        .arg(fileName, directory);
}
inline QString periodsNotRead() {
    return QStringLiteral("Die Perioden konnten nicht aus der Lohndatenbank gelesen werden.");
}
inline QString clientsNotRead() {
    return QStringLiteral("Die Mandanten konnten nicht aus der Lohndatenbank gelesen werden.");
}
inline QString previewNotRead() {
    return QStringLiteral("Die Vorschau konnte nicht aus der Lohndatenbank gelesen werden.");
}
inline QString noClientMarked() {
    return QStringLiteral("Es ist kein Mandant markiert. Bitte die Mandanten ankreuzen, deren "
                          "Lohndaten exportiert werden sollen.");
}
inline QString notClientNumbers(const QString &text) {
    return QStringLiteral("Die Mandanten \u201E%1\u201C sind keine durch Kommas getrennten "
                          "Mandantennummern (etwa 3,999).")
        .arg(text);
}
inline QString queryColumns(int found, int expected) {
    // Chained arg() calls on integers: the first fills %1 with found, the second fills %2 with
    // expected.
    return QStringLiteral("Die Exportabfrage (kwp1.sql) liefert %1 Spalten; der ERP-Server "
                          "erwartet je Zeile genau %2.")
        .arg(found)
        .arg(expected);
}
// Completes "Die Einstellungsdatei „…“ …" of the program's INI file.
inline QString iniLineWithoutEquals(int line) {
    // Starts in lower case because it completes iniUnusable's sentence after the file name.
    return QStringLiteral("ist keine gültige INI-Datei: Zeile %1 ist weder ein Abschnitt "
                          "\u201E[Name]\u201C noch eine Zeile \u201ESchlüssel=Wert\u201C.")
        .arg(line);
}

// The payroll connection's configuration, the settings file, the period, the query file.
inline QString notAnOdbcAttribute(const QString &keyword) {
    return QStringLiteral("\u201E%1\u201C ist kein gültiges Attribut eines "
                          "ODBC-Treibers.")
        .arg(keyword);
}
inline QString attributeReserved(const QString &keyword) {
    // Reports an attribute that the settings may not set, listing the ones the program sets
    // itself.
    return QStringLiteral("Das Attribut \u201E%1\u201C legt das Programm selbst "
                          "fest (Treiber, Server und die feste Anmeldung; die "
                          "Verschlüsselung mit Encrypt und "
                          "TrustServerCertificate in [Payroll]).")
        .arg(keyword);
}
inline QString periodInvalid(const QString &period) {
    // For example, "202413" is rejected for its month, and "2024-1" for not being six digits.
    return QStringLiteral("Die Periode \u201E%1\u201C ist ungültig. Eine Periode besteht aus "
                          "sechs Ziffern, Jahr und Monat (JJJJMM), mit einem Monat von 01 bis 12.")
        .arg(period);
}
inline QString noDataRead() {
    // Starts with a blank because it is appended directly to another message, as substituteQuery()
    // does after periodProblem().
    return QStringLiteral(" Es wurden keine Daten gelesen.");
}
inline QString placeholderMissing(const QString &fileName, QLatin1StringView placeholder) {
    // Filled in one arg() call, like queryFileNotRead, so the file name cannot disturb the second
    // placeholder.
    return QStringLiteral("Die Abfragedatei \u201E%1\u201C enthält den Platzhalter "
                          "\u201E%2\u201C nicht. Ohne ihn kann die Abfrage nicht "
                          "gebildet werden; es wurden keine Daten gelesen.")
        .arg(fileName, placeholder);
}
// %1 the file, %2 what is wrong with it.
inline QString iniUnusable() {
    // Callers fill %1 with the path and %2 with one of iniNotReadable, iniNotValid,
    // iniLineWithoutEquals, or iniValuesUnusable followed by the problems found.
    return QStringLiteral("Die Einstellungsdatei \u201E%1\u201C %2 Bitte die "
                          "Datei korrigieren oder entfernen; ohne sie gelten "
                          "die Voreinstellungen.");
}
inline QString iniNotReadable() {
    return QStringLiteral("kann nicht gelesen werden.");
}
inline QString iniNotValid() {
    return QStringLiteral("ist keine gültige INI-Datei (fehlerhafter Abschnitt oder "
                          "Zeile ohne \u201E=\u201C).");
}
inline QString localeUnknown(const QString &locale) {
    return QStringLiteral("Die Ländereinstellung \u201E%1\u201C unter [Regional] "
                          "Locale ist unbekannt (Beispiel: de_DE).")
        .arg(locale);
}
inline QString iniValuesUnusable() {
    // Ends in a blank, because the list of problems follows directly.
    return QStringLiteral("enthält Werte, die nicht verwendet werden "
                          "können: ");
}

// The headings of the preview's 18 designed columns.
inline QStringList previewHeadings() {
    // Eighteen headings in column order; designedPreviewColumns() pairs each one with the width at
    // the same index.
    return {QStringLiteral("DG-Nr."),   QStringLiteral("DN-Nr."),   QStringLiteral("BV-Nr."),
            QStringLiteral("Periode"),  QStringLiteral("Abm.Grd."), QStringLiteral("D-Verh."),
            QStringLiteral("Geb.Dat."), QStringLiteral("St.Bürg."), QStringLiteral("M/W"),
            QStringLiteral("Fam.St."),  QStringLiteral("Eintritt"), QStringLiteral("Austritt"),
            QStringLiteral("Urlaub"),   QStringLiteral("DG-Ant."),  QStringLiteral("L.Art."),
            QStringLiteral("Anz."),     QStringLiteral("Satz"),     QStringLiteral("Betrag")};
}

// What screen readers say of a grid's mark column.
inline QString marked() {
    // Read aloud for a checked mark cell.
    return QStringLiteral("markiert");
}
inline QString notMarked() {
    // Read aloud for an unchecked mark cell.
    return QStringLiteral("nicht markiert");
}
} // namespace PayrollTexts
