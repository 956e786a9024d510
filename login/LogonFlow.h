#pragma once

#include "common/Result.h"
#include "gateway/Logon.h"

#include <QString>

class Session;

// What a log-on means to the user, decided in one place for the program's start, the login
// dialog and kwpctl: it logs on through the session's ERP server and says what the user is
// told. The windows only show what it decides.
class LogonFlow {
public:
    explicit LogonFlow(Session &session);

    // What the start-up does next.
    struct Startup {
        enum class Next {
            Run,     // logged on
            AskUser, // the values do not lead to a log-on: the login dialog with boxes
            End,     // the server cannot be reached or its profile used: the user was told
        };
        Next next = Next::End;
        LogonValues boxes; // the dialog's values: the stored ones, none after a command line
    };
    // The start-up log-on: the values of the command line (argumentText), or else the stored
    // ones; the fiscal-year warning when the command line names another year.
    Startup ServerLogin(const QString &argumentText);

    // What the login dialog does after "Anmelden".
    enum class DialogNext {
        Hide,          // logged on; the values are stored for the next start
        Stay,          // the user was told why not and may correct the values
        RetryPassword, // the server refused the password
    };
    // The dialog's log-on with its boxes' values. Refused while an export sends on the
    // connection in force.
    DialogNext fromDialog(const LogonValues &boxes);

    // kwpctl's log-on with the values as given: the server's fiscal year, or what the user is
    // told (nothing was sent but the log-on request).
    Result<QString> forCommand(const LogonValues &values);

private:
    Session &session_;
};
