#pragma once

#include "export/ExportRun.h"

#include <functional>

class ExportProgressView;
class Session;

// An export run as the tests drive it: the one place a test builds an ExportRun. The fields are
// the run's surroundings; the run reads and sets them.
struct TestExportRun {
    ExportSelection selection{QStringLiteral("3, 999, 1000"), QStringLiteral("202403")};
    // The records in flight while the run sends, in place of the session's setting; 0: one at a
    // time.
    int recordsInFlight = 0;
    ExportReport *report = nullptr;
    // Called at every turn of the message loop: turn 0 after the button was hidden, turn n
    // before line n is sent. False: the program is ending.
    std::function<bool(int turn)> onLoop;
    // The export button as the run left it.
    bool buttonVisible = true;
    // How the last run ended.
    ExportEnd end;

    // A run on the session's payroll database and ERP server.
    ExportRun::Outcome run(Session &session, ExportProgressView &view, qint64 reccount);
};
