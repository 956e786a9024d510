#pragma once

#include <QDir>
#include <QString>

// kwpctl's own German texts, each written once.
namespace KwpctlTexts {

inline QString optionTwice(const QString &name) {
    return QStringLiteral("Die Option \u201E--%1\u201C ist mehrfach angegeben; jede Option darf "
                          "nur einmal stehen.")
        .arg(name);
}
inline QString noClients() {
    return QStringLiteral("--clients nennt keinen Mandanten; bitte mindestens eine "
                          "Mandantennummer angeben (etwa 3,999).");
}
inline QString noPassword() {
    return QStringLiteral("Kein Passwort: bitte in der Umgebungsvariablen KWP_PASSWORD "
                          "angeben. Es wurde nichts gesendet.");
}
// A command's arguments that do not fit.
inline QString execUsage() {
    return QStringLiteral("exec braucht --profile NAME und genau eine Zeile.");
}
inline QString exportUsage() {
    return QStringLiteral("export braucht --db DB und --period P.");
}
inline QString profileUsage() {
    return QStringLiteral("profile braucht genau einen Profilnamen.");
}
inline QString profileWriteUsage() {
    return QStringLiteral("--write braucht --host und --port.");
}
inline QString pdfUsage() {
    return QStringLiteral("--pdf braucht den Lauf (Journaldatei oder "
                          "\u201Elast\u201C) und die PDF-Datei.");
}
inline QString journalNoArguments() {
    return QStringLiteral("Ohne --pdf nimmt journal keine Argumente.");
}
inline QString lastUsage() {
    return QStringLiteral("--last braucht eine Anzahl ab 1.");
}
inline QString optionsDoNotFit() {
    return QStringLiteral("Diese Angaben passen nicht zusammen.");
}

// Journals and wage-type backups that cannot be used.
inline QString noJournal(const QString &name, const QString &directory) {
    return QStringLiteral("Kein Exportjournal \u201E%1\u201C (weder als Datei "
                          "noch im Journalordner %2).")
        .arg(name, QDir::toNativeSeparators(directory));
}
inline QString journalUnreadable(const QString &path, const QString &problem) {
    return QStringLiteral("Das Exportjournal \u201E%1\u201C kann nicht gelesen "
                          "werden: %2.")
        .arg(QDir::toNativeSeparators(path), problem);
}
inline QString backupUnreadable(const QString &path, const QString &why) {
    return QStringLiteral("Die Sicherung „%1“ kann nicht gelesen werden: %2").arg(path, why);
}
inline QString nothingWritten() {
    return QStringLiteral(" Es wurde nichts geschrieben.");
}
inline QString backupUnknownWageTypes(const QString &wageTypes) {
    return QStringLiteral("Die Sicherung nennt Lohnarten, die es in der Lohndatenbank "
                          "nicht gibt: %1. Es wurde nichts geschrieben.")
        .arg(wageTypes);
}
inline QString assignmentUnreadable() {
    return QStringLiteral("Die Zuordnung konnte nicht gelesen werden: ");
}
} // namespace KwpctlTexts
