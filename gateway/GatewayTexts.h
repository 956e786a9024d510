#pragma once

#include <QString>
#include <QStringList>

// The gateway's German texts, each written once.
namespace GatewayTexts {

// The log-on's numbers, as its checks name them.
inline QString companyField() {
    // Both names are feminine nouns, which fits the "Die %1" that notANumber and numberTooLong
    // begin with.
    return QStringLiteral("Firma");
}
inline QString branchField() {
    return QStringLiteral("Filiale");
}

// Title of the box a failed line shows.
inline QString invalidRequestTitle() {
    // ErpServer::tell uses this title for every failure it shows, whatever the failure's own text
    // says.
    return QStringLiteral("Ungültige Anfrage");
}
// What a failed line says on a server of the MSM kind.
inline QString invalidRequest() {
    return QStringLiteral("Ungültige Anfrage. Anfrage mit anderer Eingabe wiederholen!");
}
inline QString notConnected() {
    // askRuns and noteRun return this text when no service channel exists.
    return QStringLiteral(
        "Es besteht keine Verbindung zum ERP-Server. Die Zeile wurde nicht gesendet.");
}
inline QString unknownCharset(const QString &name) {
    // lineProblem returns this for every line while the configured name is unknown; %1 is that
    // name as configured.
    return QStringLiteral("Der eingestellte Zeichensatz \u201E%1\u201C des ERP-Servers ist "
                          "unbekannt; möglich sind windows-1252 und iso-8859-1.")
        .arg(name);
}
inline QString lineTooLong(qsizetype length, int longest) {
    // The first arg fills %1 and the chained one %2; lineProblem passing 9000 and 8064 reads "wäre
    // 9000 Zeichen lang; er nimmt höchstens 8064 an."
    return QStringLiteral("Die Zeile an den ERP-Server wäre %1 Zeichen lang; er nimmt höchstens "
                          "%2 an.")
        .arg(length)
        .arg(longest);
}
inline QString lineAborted(const QString &serverText) {
    // The server's own text is appended unchanged after the colon.
    return QStringLiteral("Der ERP-Server hat die Zeile mit einem Fehler abgebrochen: %1")
        .arg(serverText);
}
inline QString serverErrorDetails(const QString &code, const QString &serverText) {
    // One multi-argument call fills both: code "E1" and text "x" give "Fehlercode E1: x".
    return QStringLiteral("Fehlercode %1: %2").arg(code, serverText);
}
inline QString noCacheServer() {
    return QStringLiteral("Das Serverprofil nennt keinen Caché-Server.");
}
inline QString serverNotReachable(const QString &profile) {
    // LogOn uses this as the failure text when ConnectServer fails, with the profile name as
    // given.
    return QStringLiteral("Keine Verbindung zum ERP-Server über das Serverprofil \u201E%1\u201C.")
        .arg(profile);
}
// The line service's refusals of a new connection (its codes 3, 4 and 7) and of a log-on (8).
inline QString peerNotAllowed(const QString &server) {
    // %1 is the server as the caller names it; the text asks the user to call the administrator,
    // not to retry.
    return QStringLiteral("Der Zeilendienst auf dem ERP-Server %1 nimmt von diesem Arbeitsplatz "
                          "keine Verbindung an. Bitte den ERP-Administrator verständigen.")
        .arg(server);
}
inline QString serviceBusy(const QString &server) {
    // Unlike peerNotAllowed, this one advises trying again later.
    return QStringLiteral("Der Zeilendienst auf dem ERP-Server %1 ist ausgelastet und nimmt "
                          "gerade keine Verbindung an. Bitte später erneut versuchen.")
        .arg(server);
}
inline QString serviceCannotServe(const QString &server) {
    // Calls this a fault on the server, not heavy load, so the user does not just retry.
    return QStringLiteral("Der Zeilendienst auf dem ERP-Server %1 konnte diese Verbindung nicht "
                          "bedienen: er konnte keinen Prozess für sie starten. Das ist ein Fehler "
                          "auf dem ERP-Server, kein Andrang; bitte den ERP-Administrator "
                          "verständigen (die Ursache steht im Protokoll des Zeilendienstes).")
        .arg(server);
}
inline QString logonHeld(const QString &serviceText) {
    // The service's own text follows the colon.
    return QStringLiteral("Der ERP-Server hat die Anmeldung nicht geprüft: %1").arg(serviceText);
}
inline QString noConnection(const QString &why) {
    // Concatenated rather than filled with arg, so a percent sign in why is never read as a
    // placeholder; LogOn puts the connection failure's text and details here.
    return QStringLiteral("Keine Verbindung zum ERP-Server: ") + why;
}

// Writing a profile file.
inline QString badProfilePort(const QString &port) {
    // The text states the allowed range, 1 to 65535.
    return QStringLiteral("Der Port \u201E%1\u201C ist keine Portnummer von 1 bis 65535.")
        .arg(port);
}
inline QString badProfileHost(const QString &host) {
    // The allowed characters are listed in the message so the user can correct the host.
    return QStringLiteral("Der Rechner \u201E%1\u201C ist kein Rechnername und keine Adresse "
                          "(erlaubt sind Buchstaben, Ziffern und die Zeichen . - _ :).")
        .arg(host);
}
inline QString badProfileNamespace(const QString &nameSpace) {
    // %1 is the namespace; the message lists letters, digits and % - _.
    return QStringLiteral("Der Namensraum \u201E%1\u201C ist nicht erlaubt (erlaubt sind "
                          "Buchstaben, Ziffern und die Zeichen % - _).")
        .arg(nameSpace);
}
inline QString badProfileName(const QString &name) {
    // The rules quoted for a profile name are shown to the user verbatim.
    return QStringLiteral("Der Profilname \u201E%1\u201C ist nicht erlaubt: ein Profil liegt im "
                          "Profilordner, sein Name besteht aus Buchstaben, Ziffern und den "
                          "Zeichen . - _ und beginnt nicht mit einem Punkt.")
        .arg(name);
}
// Reading a profile file.
inline QString noProfileName() {
    // Given when the server profile's name is empty.
    return QStringLiteral("Es ist kein Serverprofil angegeben: der Name des Serverprofils "
                          "(\u201EServer\u201C) ist leer.");
}
// %1 occurs twice and the multi-argument arg fills both; folders A and B come out as "    A\n
// B", each on its own indented line.
inline QString profileNotFound(const QString &profile, const QStringList &folders) {
    // One folder a line: a path broken inside a paragraph is hard to read out to a helpdesk.
    return QStringLiteral("Das Serverprofil \u201E%1\u201C wurde nicht gefunden. Gesucht wurde "
                          "die Datei \u201E%1.mco\u201C in diesen Ordnern:\n%2")
        .arg(profile, QStringLiteral("    ") + folders.join(QStringLiteral("\n    ")));
}
// What the user can do when the start-up's profile cannot be used.
inline QString profileAdvice() {
    // Advises asking the administrator for the profile or giving the log-on values on the command
    // line.
    return QStringLiteral("Bitte den ERP-Administrator um das Serverprofil bitten oder das "
                          "Programm mit den Anmeldewerten auf der Befehlszeile starten: "
                          "kwp-import FIRMA FILIALE WIRTSCHAFTSJAHR PASSWORT SERVERPROFIL.");
}
inline QString profileNotRead(const QString &profile, const QString &path) {
    // %2 is the path tried.
    return QStringLiteral("Das Serverprofil \u201E%1\u201C wurde nicht gefunden oder kann nicht "
                          "gelesen werden (%2).")
        .arg(profile, path);
}
inline QString profileKeyMissing(const QString &profile, const QString &path, const QString &key) {
    // %3 is the missing key, and the text says nothing was sent.
    return QStringLiteral("Das Serverprofil \u201E%1\u201C (%2) ist unvollständig: es fehlt der "
                          "Schlüssel %3 mit dem Rechner des ERP-Servers. Es wurde nichts "
                          "gesendet.")
        .arg(profile, path, key);
}

// For the developer: why a fresh connection could not ask how far a run got.
inline QString noResumeToken() {
    // The developer texts are English, unlike all the others.
    return QStringLiteral("no resume token: the line service took none");
}
inline QString resumeTokenRefused() {
    return QStringLiteral("resume token refused");
}

// Log-on values that are not sent.
inline QString notANumber(const QString &field, const QString &value) {
    // %1 is a field name such as companyField(), %2 the refused value.
    return QStringLiteral("Die %1 \u201E%2\u201C ist keine Nummer; bitte nur Ziffern "
                          "eingeben. Es wurde nichts an den ERP-Server gesendet.")
        .arg(field, value);
}
inline QString numberTooLong(const QString &field, const QString &value, int maxDigits) {
    // The first call fills %1 and %2, and the chained one puts maxDigits into %3.
    return QStringLiteral("Die %1 \u201E%2\u201C ist zu lang: eine Nummer darf höchstens "
                          "%3 Ziffern haben. Es wurde nichts an den ERP-Server gesendet.")
        .arg(field, value)
        .arg(maxDigits);
}
inline QString passwordTooLong(qsizetype length, int maxLength) {
    // Only the password's length is shown, never its characters.
    return QStringLiteral("Das Passwort ist mit %1 Zeichen zu lang: erlaubt sind höchstens %2 "
                          "Zeichen. Es wurde nichts an den ERP-Server gesendet.")
        .arg(length)
        .arg(maxLength);
}
inline QString passwordCharacter(const QString &charset) {
    // %1 names the character set, not the character, so the password does not appear in the
    // message.
    return QStringLiteral("Das Passwort enthält ein Zeichen, das der ERP-Server nicht "
                          "kennt (Zeichensatz %1); bitte nur Zeichen dieses Zeichensatzes "
                          "verwenden. Es wurde nichts an den ERP-Server gesendet.")
        .arg(charset);
}
inline QString logonNotStored(const QString &path) {
    // %1 is the path that could not be written.
    return QStringLiteral("Die Anmeldedaten konnten nicht in \u201E%1\u201C gespeichert "
                          "werden.")
        .arg(path);
}
inline QString characterNotInCharset(const QString &shown, const QString &hex, qsizetype position,
                                     const QString &charset) {
    // The position is turned into text first, so all four values fill in one call.
    return QStringLiteral("Das Zeichen \u201E%1\u201C (U+%2) an Stelle %3 kann im Zeichensatz "
                          "des ERP-Servers (%4) nicht dargestellt werden. Die Zeile wurde nicht "
                          "gesendet.")
        .arg(shown, hex, QString::number(position), charset);
}

// Server profiles and the program's settings for the way to the server.
inline QString serverTextForm(const QString &server) {
    // The quoted form shows the user the expected layout of the server entry.
    return QStringLiteral("Die Serverangabe \u201E%1\u201C hat nicht die Form "
                          "\u201ECN_IPTCP:Rechner[Port]\u201C.")
        .arg(server);
}
inline QString serverTextIncomplete(const QString &server) {
    // Differs from serverTextForm: the form is right but the host or port is empty.
    return QStringLiteral("In der Serverangabe \u201E%1\u201C fehlt der Rechner oder "
                          "der Port; bitte das Serverprofil ergänzen.")
        .arg(server);
}
inline QString profileNotWritten(const QString &path, const QString &why) {
    // %2 is the reason the caller gives.
    return QStringLiteral("Die Profildatei \u201E%1\u201C kann nicht geschrieben werden: %2")
        .arg(path, why);
}
inline QString unknownCharsetInIni(const QString &charset, const QString &iniPath) {
    // loadGatewaySettings adds this when the INI names an unknown set; it warns that connections
    // will be refused.
    return QStringLiteral("Der Zeichensatz \u201E%1\u201C in %2 ist unbekannt; möglich "
                          "sind windows-1252 und iso-8859-1. Verbindungen zum "
                          "ERP-Server werden abgelehnt.")
        .arg(charset, iniPath);
}
inline QString notSeconds(const QString &value, const QString &key, const QString &iniPath,
                          double seconds) {
    // %1 to %3 are filled first and the double goes into %4. The kept value arrives in seconds, so
    // 2500 ms is printed as 2.5 with a decimal point.
    return QStringLiteral("Der Wert \u201E%1\u201C für %2 in %3 ist keine Zeit in "
                          "Sekunden; es gelten %4 Sekunden.")
        .arg(value, key, iniPath)
        .arg(seconds);
}
inline QString valueOutOfRange(const QString &value, const QString &key, const QString &iniPath,
                               const QString &expected, const QString &target,
                               const QString &unit) {
    // %6 follows %5 with no space, so the unit carries its own: "8192" and " Bytes" give "es
    // gelten 8192 Bytes", while an empty unit gives just "1024".
    return QStringLiteral("Der Wert \u201E%1\u201C für %2 in %3 ist %4; es gelten %5%6.")
        .arg(value, key, iniPath, expected, target, unit);
}
inline QString notALineLength() {
    // The numbers must match the bounds readNumber is given for MaxLineLength.
    return QStringLiteral("keine Zeilenlänge zwischen 256 und 1048576 Bytes");
}
inline QString notAWindow() {
    // Matches the 0 to 8192 bounds of RecordsInFlight.
    return QStringLiteral("keine Zahl von 0 bis 8192");
}

// The line client: why a connection, a greeting or a request failed.
inline QString connectionBroken(const QString &peer) {
    // The text says it is unknown whether the last line ran.
    return QStringLiteral("Die Verbindung zum ERP-Server %1 ist abgebrochen. Ob die letzte "
                          "Zeile auf dem Server ausgeführt wurde, ist nicht bekannt.")
        .arg(peer);
}
inline QString noAnswerInTime(const QString &peer, const QString &seconds) {
    // seconds arrives already formatted as text.
    return QStringLiteral("Der ERP-Server %1 hat nicht innerhalb von %2 Sekunden "
                          "geantwortet. Die Verbindung wurde getrennt; ob die letzte "
                          "Zeile auf dem Server ausgeführt wurde, ist nicht bekannt.")
        .arg(peer, seconds);
}
inline QString serverNeedsTls(const QString &peer) {
    // The hint names the profile key "TLS=1" to add.
    return QStringLiteral("Der ERP-Server %1 verlangt eine gesicherte Verbindung (TLS); im "
                          "Serverprofil fehlt \u201ETLS=1\u201C.")
        .arg(peer);
}
inline QString noGreetingInTime(const QString &peer, const QString &seconds) {
    // Covers the server's greeting, not an answer to a line.
    return QStringLiteral("Der ERP-Server %1 hat sich nicht innerhalb von %2 "
                          "Sekunden gemeldet.")
        .arg(peer, seconds);
}
inline QString connectionFailed(const QString &peer) {
    // %1 is the peer as the caller formats it.
    return QStringLiteral("Die Verbindung zum ERP-Server %1 konnte nicht hergestellt werden.")
        .arg(peer);
}
inline QString noCaFile(const QString &peer) {
    // The text names both places a CA file can come from: CaFile in the INI, or a ca.pem beside
    // the profiles.
    return QStringLiteral("Das Serverprofil verlangt eine gesicherte Verbindung (TLS), "
                          "aber weder nennt die INI-Datei eine CA-Datei (CaFile im "
                          "Abschnitt [ErpServer]) noch liegt eine ca.pem bei den "
                          "Serverprofilen, gegen die das Zertifikat des ERP-Servers %1 "
                          "geprüft werden kann.")
        .arg(peer);
}
inline QString certificateRejected(const QString &peer) {
    // Stresses that nothing was sent after the certificate was refused.
    return QStringLiteral("Das Zertifikat des ERP-Servers %1 ist nicht vertrauenswürdig "
                          "oder ungültig; es wurde keine Verbindung aufgebaut und "
                          "nichts gesendet.")
        .arg(peer);
}
inline QString noTlsInTime(const QString &peer, const QString &seconds) {
    // %2 is the time-out as text.
    return QStringLiteral("Der ERP-Server %1 hat die gesicherte Verbindung (TLS) nicht "
                          "innerhalb von %2 Sekunden aufgebaut.")
        .arg(peer, seconds);
}
inline QString tlsFailed(const QString &peer) {
    // Again states that nothing was sent.
    return QStringLiteral("Die gesicherte Verbindung (TLS) zum ERP-Server %1 konnte "
                          "nicht aufgebaut werden; es wurde nichts gesendet.")
        .arg(peer);
}
inline QString namespaceRefused(const QString &peer, const QString &nameSpace) {
    // %2 is the namespace the greeting named.
    return QStringLiteral("Der ERP-Server %1 hat die Anmeldung am Namensraum \u201E%2\u201C "
                          "abgelehnt.")
        .arg(peer, nameSpace);
}
inline QString replyNotUnderstood(const QString &peer) {
    // Tells the user the connection was closed after the unreadable answer.
    return QStringLiteral("Der ERP-Server %1 hat eine unverständliche Antwort "
                          "geschickt. Die Verbindung wurde getrennt.")
        .arg(peer);
}
inline QString greetingUnanswered(const QString &peer, const QString &nameSpace, bool tls) {
    // %3 is empty when TLS was used. Without TLS it adds a sentence saying that "TLS=1" may be
    // missing from the profile.
    return QStringLiteral("Der ERP-Server %1 hat die Anmeldung am Namensraum "
                          "\u201E%2\u201C nicht beantwortet.%3")
        .arg(peer, nameSpace,
             tls ? QString()
                 : QStringLiteral(" Verlangt der Zeilendienst eine gesicherte "
                                  "Verbindung, fehlt im Serverprofil "
                                  "\u201ETLS=1\u201C."));
}
inline QString lineTooLongNotSent(qsizetype length) {
    // Only the length is reported, not the line.
    return QStringLiteral("Die Zeile ist mit %1 Zeichen zu lang für den ERP-Server. "
                          "Sie wurde nicht gesendet.")
        .arg(length);
}
inline QString connectionMissing() {
    // Shorter than notConnected: it does not say whether a line was sent.
    return QStringLiteral("Es besteht keine Verbindung zum ERP-Server.");
}
inline QString logonNotSentNoConnection() {
    // For a log-on that was not sent.
    return QStringLiteral("Es besteht keine Verbindung zum ERP-Server. Die Anmeldung "
                          "wurde nicht gesendet.");
}
inline QString logonTooLong() {
    // For a log-on request too long to send.
    return QStringLiteral("Die Anmeldung ist zu lang für den ERP-Server. Sie wurde "
                          "nicht gesendet.");
}
inline QString requestTooLong() {
    // For a general request too long to send.
    return QStringLiteral("Die Anfrage ist zu lang für den ERP-Server. Sie wurde nicht gesendet.");
}
inline QString msmProfileIncomplete() {
    // Names the two profile keys that are missing.
    return QStringLiteral("Im Serverprofil fehlt MSMHOST oder MSMPORT.");
}
} // namespace GatewayTexts
