#pragma once

#include "export/EarlierRuns.h"
#include "export/ExportReport.h"

#include <functional>

class ExportJournal;
class Session;

// Keeps a period from being sent twice by accident. Before a run sends anything it looks for
// earlier runs of the same period and clients to the same server, company and branch in the
// journal folder (a shared folder holds other workstations' runs) and in the line service's
// record of completed runs; when there are any, the run goes on only if confirm says so, and
// the journal records that it was confirmed. A completed run is noted on the server's record.
// Everything else it hands to the journal, which it stands in front of.
class RepeatGuard : public ExportReport {
public:
    // confirm: the question (the earlier runs, German) and whether to send all the same: the
    // window asks, kwpctl answers with --again.
    RepeatGuard(Session &session, ExportJournal &journal,
                std::function<bool(const QString &earlierRuns)> confirm);

    // False with an empty *error when the user chose not to send again: nothing is sent.
    Result<void> begin(const ExportSelection &selection, const QString &query) override;
    void lineTaken(const ReportRow &row) override;
    void lineUncertain(const ReportRow &row) override;
    void end(const ExportEnd &end) override;

private:
    Session &session_;
    ExportJournal &journal_;
    std::function<bool(const QString &)> confirm_;
    RunKey key_;
};
