#pragma once

#include "gateway/LineSocket.h"

#include <QString>
#include <QStringList>

// The machine's profile folder: "KORVEX/KWP-Import/profiles" in the folder named by
// "ProgramData" on Windows, "/etc/kwp-import/profiles" elsewhere.
QString defaultMachineProfileDirectory();

// How the program reaches ERP servers: where profile files lie, how long it waits, which
// character set the server's text is in. Read once from the program's INI file.
struct GatewaySettings {
    int connectTimeoutMs = 5000; // opening a connection, including the namespace greeting
    int answerTimeoutMs = 30000; // waiting for the answer to one line
    QString charset = QStringLiteral("windows-1252"); // see ServerCharset
    // The configured profile folder ("ProfileDirectory"); empty: the user's own (see
    // profileDirectories()).
    QString profileDirectory;
    // The machine's profile folder, which an administrator fills for every user of the machine.
    QString machineProfileDirectory = defaultMachineProfileDirectory();
    LineSecurity security; // TLS files; whether TLS is used comes from the profile ("TLS=1")
    // The longest line the server runs, in bytes (one per character in its character sets):
    // GT.M compiles no longer XECUTE argument.
    int maxLineLength = 8192;
    // Export records sent ahead of their answers, to a service that takes them
    // ("RecordsInFlight", 0 sends one at a time).
    int recordsInFlight = 1024;
};

// Reads group [ErpServer] of the program's INI file into settings: "ProfileDirectory",
// "Charset", "ConnectTimeout" and "AnswerTimeout" (seconds, may have a decimal point),
// "CaFile", "ClientCertificate", "ClientKey" (relative to the INI), "MaxLineLength" (bytes),
// "RecordsInFlight" (0 to 8192).
// Missing keys keep their values. Returns a German sentence for each value it could not use (an
// unusable time-out keeps its value; an unknown character set is kept, so that connecting fails
// with a clear message rather than sending wrong bytes).
QStringList loadGatewaySettings(const QString &iniPath, GatewaySettings &settings);

// The longest line a caller may build: the server's limit less what the line service may add
// before it runs the line (for the MSM persona it writes its version text for each $ZV).
int usableLineLength(const GatewaySettings &settings);

// Why the line cannot be sent as it is, as a German sentence: a character the server's
// character set cannot hold, or longer than usableLineLength(). Empty when it can.
QString lineProblem(const GatewaySettings &settings, const QString &line);

// The folders searched for a profile file, in this order: the Windows folder ("windir") when
// set; then $KWP_PROFILE_DIR when set (an override: nothing else is searched), otherwise the
// configured folder or, without one, the user's own ("KORVEX/KWP-Import/profiles" in the local
// application data on Windows, "kwp-import/profiles" in the configuration folder elsewhere),
// and last the machine's folder. In the platform's spelling, each once.
QStringList profileDirectories(const GatewaySettings &settings);

// The TLS files of a connection to a profile's server (tls: its "TLS=1"): the INI's, and
// without a "CaFile" there the site's CA certificate "ca.pem" from the first profile folder
// that has one, where the administrator or the installer put it beside the profiles.
LineSecurity lineSecurity(const GatewaySettings &settings, bool tls);
