#pragma once

#include "core/PayrollDatabase.h"

#include <QString>
#include <QStringList>

class Session;

// Opens the session's payroll connection and reads the query file of the current directory
// into its sqltext: what the main window's start-up and kwpctl do before the first preview.
// A failure has a German sentence and the technical text.
Result<void> openPayroll(Session &session, const PayrollSource &source);

// The rows of the listed clients (all of them, marked as the main window marks them at
// start-up); failures as for openPayroll.
Result<QStringList> readListedClients(Session &session);
