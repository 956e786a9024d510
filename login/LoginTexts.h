#pragma once

#include <QString>

// The log-on's German texts, each written once.
namespace LoginTexts {

// What the user can do when the start-up's profile cannot be used.
inline QString profileAdvice() {
    return QStringLiteral("Bitte den ERP-Administrator um das Serverprofil bitten oder das "
                          "Programm mit den Anmeldewerten auf der Befehlszeile starten: "
                          "kwp-import FIRMA FILIALE WIRTSCHAFTSJAHR PASSWORT SERVERPROFIL.");
}
inline QString programEnds() {
    return QStringLiteral("Das Programm wird beendet; es wurde nichts übertragen.");
}
inline QString fiscalYearDiffers() {
    return QStringLiteral(
        "Achtung: Übergebenens Wirtschaftsjahr ist ungleich akutelles Wirtschaftsjahr!");
}
inline QString fiscalYearTitle() {
    return QStringLiteral("Wanung: Wirtschaftsjahr!");
}
inline QString busyExporting() {
    return QStringLiteral(
        "Eine neue Anmeldung ist nicht möglich, solange ein Export läuft: Der Export sendet "
        "seine Sätze über die bestehende Verbindung zum ERP-Server. Bitte nach dem Ende des "
        "Exports erneut „Anmelden“ drücken.");
}
inline QString rejected(const QString &company, const QString &branch) {
    return QStringLiteral("Die Anmeldung mit Firma %1, Filiale %2 wurde vom ERP-Server "
                          "abgelehnt (Passwort falsch?). Es wurde nichts übertragen.")
        .arg(company, branch);
}

} // namespace LoginTexts
