#pragma once

#include <QString>

// The main window's German texts beside its captions, each written once.
namespace MainWindowTexts {

// The menu bar.
inline QString fileMenu() {
    return QStringLiteral("&Datei");
}
inline QString loginEntry() {
    return QStringLiteral("&Login");
}
inline QString protocolsEntry() {
    return QStringLiteral("&Exportprotokolle ...");
}
inline QString endEntry() {
    return QStringLiteral("&Beenden");
}
inline QString parametersMenu() {
    return QStringLiteral("&Parameter");
}
inline QString wageTypesEntry() {
    return QStringLiteral("&Lohnarten");
}
inline QString helpMenu() {
    return QStringLiteral("&Hilfe");
}
inline QString aboutEntry() {
    return QStringLiteral("Hilfe &über ...");
}

// The controls' captions and the clients' column headings.
inline QString clientsLabel() {
    return QStringLiteral("Mandant:");
}
inline QString clientNumberHeading() {
    return QStringLiteral("Nr.");
}
inline QString clientHeading() {
    return QStringLiteral("Mandant");
}
inline QString periodLabel() {
    return QStringLiteral("Periode:");
}
inline QString exportButton() {
    return QStringLiteral("Export");
}
inline QString endButton() {
    return QStringLiteral("Beenden");
}
// The preview's last column, added once the query's columns are known.
inline QString insuranceNumberHeading() {
    return QStringLiteral("Svnr");
}

// What screen readers call the controls whose caption does not name them.
inline QString clientsName() {
    return QStringLiteral("Mandanten");
}
inline QString periodName() {
    return QStringLiteral("Periode");
}
inline QString previewName() {
    return QStringLiteral("Vorschau");
}

// The command line's and the start-up's texts.
inline QString unknownOption(const QString &argument) {
    return QStringLiteral("Unbekannte oder unvollständige Option \u201E%1\u201C.").arg(argument);
}
inline QString usage() {
    return QStringLiteral(
        "Aufruf: kwp-import [--db DB] [FIRMA FILIALE WIRTSCHAFTSJAHR PASSWORT SERVERPROFIL]\n"
        "\n"
        "Überträgt die Lohnzeilen einer Periode aus der Lohndatenbank an den ERP-Server.\n"
        "Ohne Anmeldewerte gilt die zuletzt gespeicherte Anmeldung; passt sie nicht, fragt das\n"
        "Anmeldefenster danach.\n"
        "\n"
        "Optionen:\n"
        "  --db DB     Lohndatenbank: eine SQLite-Datei oder \u201Eodbc:\u201C und eine\n"
        "              Verbindungszeichenfolge (sonst die der INI-Datei kwp-import.ini).\n"
        "  --          alles danach sind Anmeldewerte (für ein Passwort, das mit -- beginnt).\n"
        "  --help      diese Hilfe.\n"
        "  --version   die Version.\n"
        "\n"
        "Ohne Fenster: kwpctl --help.\n");
}
inline QString noDisplay() {
    return QStringLiteral("Es ist keine grafische Oberfläche verfügbar (weder DISPLAY noch "
                          "WAYLAND_DISPLAY ist gesetzt); das Programmfenster kann nicht angezeigt "
                          "werden. Die Vorschau zeigt \u201Ekwpctl preview\u201C auch ohne "
                          "Bildschirm.");
}
// After a preview that could not be read.
inline QString previewKept() {
    return QStringLiteral(" Die Liste zeigt weiter die zuletzt gelesene Vorschau.");
}
// After a start-up step that failed.
inline QString programEnds() {
    return QStringLiteral(" Das Programm wird beendet; in der Lohndatenbank und "
                          "auf dem ERP-Server wurde nichts verändert.");
}
} // namespace MainWindowTexts
