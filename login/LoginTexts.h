/*
 * Gives the German texts of the log-on dialog and of the log-on flow's messages as inline
 * functions, so each text is defined in one place.
 */
#pragma once

#include <QString>

// The log-on's German texts, each written once.
namespace LoginTexts {

// The log-on window: its caption, the boxes' captions and what screen readers call the boxes.
inline QString caption() {
    return QStringLiteral("KORVEX Benutzeranmeldung");
}
// The "&" in a label marks its Alt letter; the plain names, without "&" and colon, are what screen
// readers announce.
inline QString serverLabel() {
    return QStringLiteral("&Server:");
}
inline QString serverName() {
    return QStringLiteral("Server");
}
inline QString companyLabel() {
    return QStringLiteral("&Firma:");
}
inline QString companyName() {
    return QStringLiteral("Firma");
}
inline QString branchLabel() {
    return QStringLiteral("Fi&liale:");
}
inline QString branchName() {
    return QStringLiteral("Filiale");
}
inline QString passwordLabel() {
    return QStringLiteral("&Passwort:");
}
inline QString passwordName() {
    return QStringLiteral("Passwort");
}
// The buttons' Alt letters A and B do not clash with the boxes' S, F, L and P.
inline QString logOnButton() {
    return QStringLiteral("&Anmelden");
}
inline QString endButton() {
    return QStringLiteral("&Beenden");
}

// What the user can do when the start-up's profile cannot be used.
inline QString profileAdvice() {
    // Added after a failure text when the start-up profile cannot be used, and followed by
    // programEnds.
    return QStringLiteral("Bitte den ERP-Administrator um das Serverprofil bitten oder das "
                          "Programm mit den Anmeldewerten auf der Befehlszeile starten: "
                          "kwp-import FIRMA FILIALE WIRTSCHAFTSJAHR PASSWORT SERVERPROFIL.");
}
inline QString programEnds() {
    return QStringLiteral("Das Programm wird beendet; es wurde nichts übertragen.");
}
// Shown at start-up when a fiscal year was passed and differs from the one the log-on returned.
inline QString fiscalYearDiffers() {
    return QStringLiteral(
        "Achtung: Übergebenens Wirtschaftsjahr ist ungleich akutelles Wirtschaftsjahr!");
}
inline QString fiscalYearTitle() {
    return QStringLiteral("Wanung: Wirtschaftsjahr!");
}
// Shown from the dialog while the server is busy; the dialog stays open and no log-on is tried.
inline QString busyExporting() {
    return QStringLiteral(
        "Eine neue Anmeldung ist nicht möglich, solange ein Export läuft: Der Export sendet "
        "seine Sätze über die bestehende Verbindung zum ERP-Server. Bitte nach dem Ende des "
        "Exports erneut „Anmelden“ drücken.");
}
// Used for commands only. For example, company 01 and branch 02 give "Firma 01, Filiale 02".
inline QString rejected(const QString &company, const QString &branch) {
    return QStringLiteral("Die Anmeldung mit Firma %1, Filiale %2 wurde vom ERP-Server "
                          "abgelehnt (Passwort falsch?). Es wurde nichts übertragen.")
        .arg(company, branch);
}

} // namespace LoginTexts
