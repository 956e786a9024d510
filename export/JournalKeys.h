#pragma once

#include <QString>

// The export journal's format: its sections, field names and marker, each written once. The
// journal writes them and the protocols and the repeat check read them back, from this
// version's files and from earlier ones, so a key changes only with the format marker.
namespace JournalKeys {

inline QString formatMarker() {
    return QStringLiteral("KWP-Import Exportjournal 1");
}
// How the journal writes a time.
inline QString timeFormat() {
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

// The first record names the three columns of every record after it.
inline QString sectionColumn() {
    return QStringLiteral("Abschnitt");
}
inline QString fieldColumn() {
    return QStringLiteral("Feld");
}
inline QString valueColumn() {
    return QStringLiteral("Wert");
}

// The sections, in the order a run writes them.
inline QString headSection() {
    return QStringLiteral("Kopf");
}
inline QString totalsHeadingSection() {
    return QStringLiteral("Summen");
}
inline QString totalSection() {
    return QStringLiteral("Summe");
}
inline QString grandTotalSection() {
    return QStringLiteral("Gesamt");
}
inline QString endSection() {
    return QStringLiteral("Ende");
}

// The head: where, when, by whom and what a run was asked to send.
inline QString format() {
    return QStringLiteral("Format");
}
inline QString begun() {
    return QStringLiteral("Beginn");
}
inline QString timeZone() {
    return QStringLiteral("Zeitzone");
}
inline QString workstation() {
    return QStringLiteral("Arbeitsplatz");
}
inline QString userId() {
    return QStringLiteral("Benutzer-ID");
}
inline QString userName() {
    return QStringLiteral("Benutzername");
}
inline QString company() {
    return QStringLiteral("Firma");
}
inline QString branch() {
    return QStringLiteral("Filiale");
}
inline QString serverProfile() {
    return QStringLiteral("Serverprofil");
}
inline QString serverKind() {
    return QStringLiteral("Serverart");
}
inline QString server() {
    return QStringLiteral("Server");
}
inline QString nameSpace() {
    return QStringLiteral("Namensraum");
}
inline QString period() {
    return QStringLiteral("Periode");
}
inline QString clients() {
    return QStringLiteral("Mandanten");
}
inline QString queryFile() {
    return QStringLiteral("Abfragedatei");
}
inline QString queryHash() {
    return QStringLiteral("Abfrage SHA-256");
}
inline QString programVersion() {
    return QStringLiteral("Programmversion");
}
inline QString repeat() {
    return QStringLiteral("Wiederholung");
}

// The end: what the run left on the server.
inline QString outcome() {
    return QStringLiteral("Ergebnis");
}
inline QString recordsTaken() {
    return QStringLiteral("Sätze übernommen");
}
inline QString openingTaken() {
    return QStringLiteral("Eröffnungssatz übernommen");
}
inline QString linesTaken() {
    return QStringLiteral("Zeilen übernommen");
}
inline QString uncertain() {
    return QStringLiteral("Ungewiss");
}
inline QString uncertainLine() {
    return QStringLiteral("Ungewisse Zeile");
}
inline QString stoppedAt() {
    return QStringLiteral("Angehalten bei");
}
inline QString linesFound() {
    return QStringLiteral("Zeilen der Abfrage");
}
inline QString message() {
    return QStringLiteral("Meldung");
}
inline QString details() {
    return QStringLiteral("Details");
}
inline QString serverRecord() {
    return QStringLiteral("Serververmerk");
}
// The last field: a journal without it was cut off.
inline QString endedAt() {
    return QStringLiteral("Ende");
}
} // namespace JournalKeys
