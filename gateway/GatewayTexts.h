#pragma once

#include <QString>
#include <QStringList>

// The gateway's German texts, each written once.
namespace GatewayTexts {

// Title of the box a failed line shows.
inline QString invalidRequestTitle() {
    return QStringLiteral("Ungültige Anfrage");
}
// What a failed line says on a server of the MSM kind.
inline QString invalidRequest() {
    return QStringLiteral("Ungültige Anfrage. Anfrage mit anderer Eingabe wiederholen!");
}
inline QString notConnected() {
    return QStringLiteral(
        "Es besteht keine Verbindung zum ERP-Server. Die Zeile wurde nicht gesendet.");
}
inline QString unknownCharset(const QString &name) {
    return QStringLiteral("Der eingestellte Zeichensatz \u201E%1\u201C des ERP-Servers ist "
                          "unbekannt; möglich sind windows-1252 und iso-8859-1.")
        .arg(name);
}
inline QString lineTooLong(qsizetype length, int longest) {
    return QStringLiteral("Die Zeile an den ERP-Server wäre %1 Zeichen lang; er nimmt höchstens "
                          "%2 an.")
        .arg(length)
        .arg(longest);
}
inline QString lineAborted(const QString &serverText) {
    return QStringLiteral("Der ERP-Server hat die Zeile mit einem Fehler abgebrochen: %1")
        .arg(serverText);
}
inline QString serverErrorDetails(const QString &code, const QString &serverText) {
    return QStringLiteral("Fehlercode %1: %2").arg(code, serverText);
}
inline QString serverNotReachable(const QString &profile) {
    return QStringLiteral("Keine Verbindung zum ERP-Server über das Serverprofil \u201E%1\u201C.")
        .arg(profile);
}
// The line service's refusals of a new connection (its codes 3, 4 and 7) and of a log-on (8).
inline QString peerNotAllowed(const QString &server) {
    return QStringLiteral("Der Zeilendienst auf dem ERP-Server %1 nimmt von diesem Arbeitsplatz "
                          "keine Verbindung an. Bitte den ERP-Administrator verständigen.")
        .arg(server);
}
inline QString serviceBusy(const QString &server) {
    return QStringLiteral("Der Zeilendienst auf dem ERP-Server %1 ist ausgelastet und nimmt "
                          "gerade keine Verbindung an. Bitte später erneut versuchen.")
        .arg(server);
}
inline QString serviceCannotServe(const QString &server) {
    return QStringLiteral("Der Zeilendienst auf dem ERP-Server %1 konnte diese Verbindung nicht "
                          "bedienen: er konnte keinen Prozess für sie starten. Das ist ein Fehler "
                          "auf dem ERP-Server, kein Andrang; bitte den ERP-Administrator "
                          "verständigen (die Ursache steht im Protokoll des Zeilendienstes).")
        .arg(server);
}
inline QString logonHeld(const QString &serviceText) {
    return QStringLiteral("Der ERP-Server hat die Anmeldung nicht geprüft: %1").arg(serviceText);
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
inline QString noConnection(const QString &why) {
    return QStringLiteral("Keine Verbindung zum ERP-Server: ") + why;
}

// Writing a profile file.
inline QString badProfilePort(const QString &port) {
    return QStringLiteral("Der Port \u201E%1\u201C ist keine Portnummer von 1 bis 65535.")
        .arg(port);
}
inline QString badProfileHost(const QString &host) {
    return QStringLiteral("Der Rechner \u201E%1\u201C ist kein Rechnername und keine Adresse "
                          "(erlaubt sind Buchstaben, Ziffern und die Zeichen . - _ :).")
        .arg(host);
}
inline QString badProfileNamespace(const QString &nameSpace) {
    return QStringLiteral("Der Namensraum \u201E%1\u201C ist nicht erlaubt (erlaubt sind "
                          "Buchstaben, Ziffern und die Zeichen % - _).")
        .arg(nameSpace);
}
inline QString badProfileName(const QString &name) {
    return QStringLiteral("Der Profilname \u201E%1\u201C ist nicht erlaubt: ein Profil liegt im "
                          "Profilordner, sein Name besteht aus Buchstaben, Ziffern und den "
                          "Zeichen . - _ und beginnt nicht mit einem Punkt.")
        .arg(name);
}
// Reading a profile file.
inline QString noProfileName() {
    return QStringLiteral("Es ist kein Serverprofil angegeben: der Name des Serverprofils "
                          "(\u201EServer\u201C) ist leer.");
}
inline QString profileNotFound(const QString &profile, const QStringList &folders) {
    // One folder a line: a path broken inside a paragraph is hard to read out to a helpdesk.
    return QStringLiteral("Das Serverprofil \u201E%1\u201C wurde nicht gefunden. Gesucht wurde "
                          "die Datei \u201E%1.mco\u201C in diesen Ordnern:\n%2")
        .arg(profile, QStringLiteral("    ") + folders.join(QStringLiteral("\n    ")));
}
// What the user can do when the start-up's profile cannot be used.
inline QString profileAdvice() {
    return QStringLiteral("Bitte den ERP-Administrator um das Serverprofil bitten oder das "
                          "Programm mit den Anmeldewerten auf der Befehlszeile starten: "
                          "kwp-import FIRMA FILIALE WIRTSCHAFTSJAHR PASSWORT SERVERPROFIL.");
}
inline QString profileNotRead(const QString &profile, const QString &path) {
    return QStringLiteral("Das Serverprofil \u201E%1\u201C wurde nicht gefunden oder kann nicht "
                          "gelesen werden (%2).")
        .arg(profile, path);
}
inline QString profileKeyMissing(const QString &profile, const QString &path, const QString &key) {
    return QStringLiteral("Das Serverprofil \u201E%1\u201C (%2) ist unvollständig: es fehlt der "
                          "Schlüssel %3 mit dem Rechner des ERP-Servers. Es wurde nichts "
                          "gesendet.")
        .arg(profile, path, key);
}

} // namespace GatewayTexts
