/*
 * Holds each German text kwpctl prints itself, as inline functions grouped by use: argument
 * errors, unusable journals and wage-type backups, progress and result lines, and the help pages.
 * Parameters fill Qt %1/%2 placeholders through arg. Most texts that name a folder or journal path
 * convert it with QDir::toNativeSeparators, so it shows the platform's separators.
 */
#pragma once

#include <QDir>
#include <QString>

// kwpctl's own German texts, each written once.
namespace KwpctlTexts {

inline QString optionTwice(const QString &name) {
    // %1 is the bare option name; the text adds the dashes, so "db" appears as --db.
    return QStringLiteral("Die Option \u201E--%1\u201C ist mehrfach angegeben; jede Option darf "
                          "nur einmal stehen.")
        .arg(name);
}
inline QString noClients() {
    // Told by optionProblem when --clients parses but names no client.
    return QStringLiteral("--clients nennt keinen Mandanten; bitte mindestens eine "
                          "Mandantennummer angeben (etwa 3,999).");
}
inline QString noPassword() {
    // logOn both tells this and returns it as its failure; "nothing was sent" holds because the
    // check comes before LogonFlow.
    return QStringLiteral("Kein Passwort: bitte in der Umgebungsvariablen KWP_PASSWORD "
                          "angeben. Es wurde nichts gesendet.");
}
// A command's arguments that do not fit.
inline QString execUsage() {
    // exec uses this when --profile is missing or there is not exactly one positional argument.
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
    // writePdf uses this unless there are exactly two positional arguments: the run, then the PDF
    // file.
    return QStringLiteral("--pdf braucht den Lauf (Journaldatei oder "
                          "\u201Elast\u201C) und die PDF-Datei.");
}
inline QString journalNoArguments() {
    // listJournals uses this when any positional argument is given without --pdf.
    return QStringLiteral("Ohne --pdf nimmt journal keine Argumente.");
}
inline QString lastUsage() {
    // Used when --last is not an integer or is below 1, for example "0".
    return QStringLiteral("--last braucht eine Anzahl ab 1.");
}
inline QString faultyArguments(const QString &parserError) {
    return QStringLiteral("Fehlerhafte Angaben: %1").arg(parserError);
}
inline QString unknownOption(const QString &name) {
    return QStringLiteral("Unbekannte Option \u201E--%1\u201C.").arg(name);
}
inline QString unknownCommand(const QString &name) {
    return QStringLiteral("Unbekannter Befehl \u201E%1\u201C.").arg(name);
}
inline QString optionsDoNotFit() {
    return QStringLiteral("Diese Angaben passen nicht zusammen.");
}

// Journals and wage-type backups that cannot be used.
inline QString noJournal(const QString &name, const QString &directory) {
    // The name is shown as given, and the folder with native separators.
    return QStringLiteral("Kein Exportjournal \u201E%1\u201C (weder als Datei "
                          "noch im Journalordner %2).")
        .arg(name, QDir::toNativeSeparators(directory));
}
inline QString journalUnreadable(const QString &path, const QString &problem) {
    // A full stop is added after problem.
    return QStringLiteral("Das Exportjournal \u201E%1\u201C kann nicht gelesen "
                          "werden: %2.")
        .arg(QDir::toNativeSeparators(path), problem);
}
inline QString backupUnreadable(const QString &path, const QString &why) {
    // The path is inserted as given, with no separator conversion.
    return QStringLiteral("Die Sicherung „%1“ kann nicht gelesen werden: %2").arg(path, why);
}
inline QString nothingWritten() {
    // Begins with a space so it can follow another sentence directly.
    return QStringLiteral(" Es wurde nichts geschrieben.");
}
inline QString backupUnknownWageTypes(const QString &wageTypes) {
    return QStringLiteral("Die Sicherung nennt Lohnarten, die es in der Lohndatenbank "
                          "nicht gibt: %1. Es wurde nichts geschrieben.")
        .arg(wageTypes);
}
inline QString assignmentUnreadable() {
    // Ends with ": " so that the reason can be appended.
    return QStringLiteral("Die Zuordnung konnte nicht gelesen werden: ");
}

// What kwpctl reports on standard output and standard error beside the messages.
inline QString exportProgress(int line, int of) {
    return QStringLiteral("Export: Zeile %1 von %2").arg(line).arg(of);
}
inline QString journalWritten(const QString &path) {
    return QStringLiteral("Exportjournal: ") + QDir::toNativeSeparators(path);
}
inline QString exportCompleted(const QString &taken) {
    // taken is run.takenText() of a completed export.
    return QStringLiteral("Export abgeschlossen: ") + taken;
}
inline QString journalIncomplete(const QString &outcome) {
    // writePdf prints this after the PDF has been written, when the run's state is not Ended.
    return QStringLiteral("Das Journal ist nicht vollständig: ") + outcome + QLatin1Char('.');
}
inline QString noJournals(const QString &directory) {
    return QStringLiteral("Keine Exportjournale in ") + QDir::toNativeSeparators(directory) +
           QLatin1Char('.');
}
// The second line of an export's output: records the server may have taken as well.
inline QString moreUncertain(qint64 records) {
    // For example, 3 gives "+3 ungewiss"; export prints it on standard output only when the end is
    // uncertain.
    return QStringLiteral("+%1 ungewiss").arg(records);
}
// After the record count of a preview.
inline QString recordsRead() {
    // Begins with a space because it follows the record count on the same line.
    return QStringLiteral(" Datensätze");
}
inline QString profileShown(const QString &file, const QString &kind, const QString &nameSpace,
                            const QString &connection) {
    // Four lines with no final line end.
    return QStringLiteral("Datei: ") + file + QStringLiteral("\nArt: ") + kind +
           QStringLiteral("\nNamensraum: ") + nameSpace + QStringLiteral("\nVerbindung: ") +
           connection;
}
inline QString assignmentIncomplete() {
    return QStringLiteral("Die Zuordnung ist unvollständig gelesen; es wird nichts "
                          "ausgegeben.");
}

// Help: the overview, a command's usage, the commands' synopses, summaries and options.
inline QString overviewHead() {
    // The list of commands goes between this and overviewTail.
    return QStringLiteral("Aufruf: kwpctl BEFEHL [OPTIONEN]\n\n"
                          "KWP-Import ohne Fenster. Befehle:\n");
}
inline QString overviewTail() {
    // The exit codes named here must match ExitCode in Commands.h: 0, 1 and 2.
    return QStringLiteral("\n  kwpctl --version       die Version\n"
                          "  kwpctl BEFEHL --help   die Optionen eines Befehls\n\n"
                          "Das Passwort der Anmeldung steht in der Umgebungsvariablen "
                          "KWP_PASSWORD.\n"
                          "Rückgabewerte: 0 erfolgreich, 1 vom ERP-Server abgelehnt, "
                          "2 jeder andere Fehler.\n");
}
// %1 the command, %2 its synopsis, %3 its summary; the options follow.
inline QString usageHead() {
    // A full stop follows %3, so no summary text ends with one.
    return QStringLiteral("Aufruf: kwpctl %1 %2\n\n%3.\n\nOptionen:\n");
}
inline QString dbHelp() {
    return QStringLiteral("Lohndatenbank: eine SQLite-Datei oder \u201Eodbc:\u201C und eine "
                          "Verbindungszeichenfolge (sonst die der INI-Datei).");
}
inline QString periodHelp() {
    // JJJJMM is German for YYYYMM; the default is what CommandContext::period gives.
    return QStringLiteral("Periode JJJJMM (sonst der Vormonat).");
}
inline QString clientsHelp() {
    return QStringLiteral("Mandantennummern, durch Kommas getrennt (sonst die gelisteten).");
}
inline QString profileHelp() {
    return QStringLiteral("Serverprofil des ERP-Servers.");
}
inline QString companyHelp() {
    return QStringLiteral("Firma der Anmeldung (sonst die gespeicherte Anmeldung).");
}
inline QString branchHelp() {
    return QStringLiteral("Filiale der Anmeldung (sonst die gespeicherte Anmeldung).");
}
inline QString previewSynopsis() {
    return QStringLiteral("[--db DB] [--period P] [--clients 3,999] [--totals]");
}
inline QString previewSummary() {
    return QStringLiteral("Zeigt die Zeilen der Vorschau, wie das Hauptfenster sie füllt");
}
inline QString totalsHelp() {
    return QStringLiteral("Statt der Zeilen ihre Kontrollsummen je Mandant und Lohnart, wie "
                          "das Exportjournal sie schreibt.");
}
inline QString execSynopsis() {
    return QStringLiteral("--profile NAME [--company FIRMA] [--branch FILIALE] 'ZEILE'");
}
inline QString execSummary() {
    return QStringLiteral("Meldet sich an, führt eine MUMPS-Zeile auf dem ERP-Server aus und "
                          "zeigt ihre Antwort");
}
inline QString exportSynopsis() {
    // Must match the options exportCommand lists.
    return QStringLiteral("--db DB --period P [--clients 3,999] [--profile NAME] "
                          "[--company FIRMA] [--branch FILIALE] [--again]");
}
inline QString exportSummary() {
    return QStringLiteral("Überträgt die Lohnzeilen einer Periode an den ERP-Server");
}
inline QString againHelp() {
    // The exit code it names is Failed (2).
    return QStringLiteral("Auch wenn die Periode für diese Mandanten schon an diesen "
                          "ERP-Server exportiert wurde (sonst Abbruch mit 2, nichts "
                          "gesendet).");
}
inline QString logonSynopsis() {
    return QStringLiteral("[--profile NAME] [--company FIRMA] [--branch FILIALE]");
}
inline QString logonSummary() {
    return QStringLiteral("Prüft eine Anmeldung am ERP-Server und zeigt Benutzer-Id, Name und "
                          "Wirtschaftsjahr");
}
inline QString wageTypesSynopsis() {
    // "|" separates the alternative ways to call the command.
    return QStringLiteral("--db DB | --dump | --restore DATEI --db DB | --unassigned --db DB "
                          "[--period P] [--clients 3,999]; Anmeldung wie bei export");
}
inline QString wageTypesSummary() {
    return QStringLiteral("Zeigt, sichert oder schreibt die Lohnarten-Zuordnung "
                          "(^PERSP(1,20))");
}
inline QString dumpHelp() {
    return QStringLiteral("Gibt jeden Knoten als Schlüssel;Wert aus.");
}
inline QString restoreHelp() {
    return QStringLiteral("Schreibt eine Sicherung als die ganze neue Zuordnung zurück.");
}
inline QString unassignedHelp() {
    return QStringLiteral("Nennt die Lohnarten der Periode ohne Zuordnung (Rückgabewert 1).");
}
inline QString journalSynopsis() {
    // The two forms listJournals accepts: a list with an optional --last, or --pdf with two
    // positional arguments.
    return QStringLiteral("[--last N] | --pdf LAUF DATEI");
}
inline QString journalSummary() {
    return QStringLiteral("Listet die letzten Exportläufe aus ihren Journalen oder schreibt "
                          "das Protokoll eines Laufs als PDF");
}
inline QString lastHelp() {
    // The default of 10 must match listJournals' starting value.
    return QStringLiteral("Wie viele Läufe (sonst 10).");
}
inline QString pdfHelp() {
    return QStringLiteral("Das Protokoll des Laufs LAUF (Journaldatei, ihr Name im "
                          "Journalordner oder \u201Elast\u201C) als PDF in DATEI, A4, wie "
                          "es gedruckt wird.");
}
inline QString profileSynopsis() {
    return QStringLiteral("NAME [--write --host RECHNER --port PORT [--msm] [--namespace NS] "
                          "[--tls] [--dir ORDNER]]");
}
inline QString profileSummary() {
    return QStringLiteral("Zeigt, was ein Serverprofil sagt, oder schreibt eines");
}
inline QString writeHelp() {
    return QStringLiteral("Das Profil (neu) schreiben.");
}
inline QString hostHelp() {
    return QStringLiteral("Rechner des ERP-Servers.");
}
inline QString portHelp() {
    return QStringLiteral("Port des Zeilendienstes.");
}
inline QString msmHelp() {
    return QStringLiteral("Ein Profil der MSM-Art statt der Caché-Art.");
}
inline QString namespaceHelp() {
    // KORVEX matches ServerProfile's default nameSpace.
    return QStringLiteral("Namensraum (sonst KORVEX).");
}
inline QString tlsHelp() {
    // TLS=1 is the profile line read into ServerProfile::tls.
    return QStringLiteral("Den Zeilendienst über TLS erreichen (TLS=1).");
}
inline QString dirHelp() {
    // Otherwise the folder profilePath uses, the first of the profile folders.
    return QStringLiteral("In diesen Ordner schreiben (sonst in den ersten Profilordner).");
}
} // namespace KwpctlTexts
