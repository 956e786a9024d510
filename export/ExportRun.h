#pragma once

#include "core/PayrollQuery.h"
#include "export/ExportReport.h"
#include "export/LineRecordWriter.h"
#include "export/RecordCheck.h"
#include "export/ServerCallLine.h"
#include "gateway/ErpConnection.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ErpServer;
class ExportOrigin;
class ExportProgressView;
class RecordStream;
class Session;
class UserMessages;

// One export: the opening record and then one line record per result row, each handed to
// $$WINKWP^BRKWPCOM on the ERP server in its own line, until the end of the rows or the first
// record the server does not take. The records go one at a time or, where the line service
// takes them, many on their way at once; the run sends and counts them the same way. The run is
// a plain class: the desktop drives it with the window "Export läuft", kwpctl with a reporter on
// standard error.
class ExportRun {
public:
    using Outcome = ExportOutcome;

    // A run of the session's query on its payroll database to its ERP server, its messages to
    // the session's. report keeps account of every run (the journal); none in tests that do
    // not look at it.
    ExportRun(Session &session, ExportProgressView &view, ExportOrigin &origin,
              ExportReport *report = nullptr);
    ~ExportRun();

    // Runs one export; reccount, the preview's line count, sizes the meter. Without a preview
    // (kwpctl), countLines sizes it by the rows the run finds.
    static constexpr qint64 countLines = -1;
    Outcome run(qint64 reccount);

    bool isRunning() const { return running_; }
    // The line records the server took for certain in the last run.
    qint64 linesTaken() const { return end_.linesTaken; }
    // How the last run ended: what was taken, what is uncertain, where it stopped.
    const ExportEnd &lastEnd() const { return end_; }
    // What the server took in the last run, as a German sentence ("... und 1 Zeile ...").
    QString takenText() const;
    // The last message the run showed itself (not the server's), for kwpctl.
    const QString &lastMessage() const { return lastMessage_; }

private:
    struct HeldRow;
    struct Sending;
    Outcome execute(qint64 reccount);
    bool runStatement(PayrollQuery &rows, const QString &statement);
    bool checkRows(const QString &statement);
    // Writes the row's record into the line; without a line only checks it (the checking pass),
    // building a line only for a record long enough to come near the server's limit.
    bool writeRow(const PayrollQuery &row, ServerCallLine *line);
    // Records why the row cannot be sent, naming the employee and the column; false.
    bool refuseRow(const PayrollQuery &row, int column, const QString &problem);

    // The send loop: records go out until window of them are on their way, answers come back
    // in the order sent; the first record the server does not take ends the run.
    Outcome send(const QString &opening);
    // Sends records until ahead of them are on their way, the rows end or the reading stops.
    std::optional<Outcome> refill(Sending &sending, qint64 ahead, const QString &opening);
    // Reads the next row into its record; false when there is none to send (sending says why).
    bool readRow(Sending &sending, qint64 number);
    // Takes the answer to the oldest record on its way.
    std::optional<Outcome> takeAnswer(Sending &sending);
    void taken(qint64 number);
    // Answers were lost: how far the run got decides what was taken and what is uncertain.
    Outcome lost(const Sending &sending, const LineFailure &failure);
    // All answers are in: the first record the server did not take, or a failure on this side,
    // decides how the run ends.
    Outcome finish(const Sending &sending);
    // The meter shows the record in hand when records go one at a time, the last one answered
    // when they are in flight.
    void showOnMeter(qint64 number, bool inHand);
    HeldRow &held(qint64 number);

    Outcome completed();
    Outcome notStarted(const QString &text, const QString &details = QString());
    Outcome refused(const QString &answer);
    Outcome stopped(const QString &text, const LineFailure &failure);
    Outcome stopped(const QString &text, const QString &details);
    void tell(const QString &text, const QString &details = QString());
    void endReport(Outcome outcome);

    Session &session_;
    ErpServer &server_;
    ExportProgressView &view_;
    ExportOrigin &origin_;
    UserMessages &messages_;
    ExportReport *report_;
    const RecordCheck check_;
    const int maxLineLength_;
    QLocale locale_;
    LineRecordWriter writer_;
    ServerCallLine line_;
    ServerCallLine checkedLine_; // the checking pass measures long records' lines in it
    QSqlDatabase database_;
    std::optional<PayrollQuery> rows_; // the rows being sent
    int columnCount_ = 0;
    std::unique_ptr<RecordStream> stream_;
    int window_ = 1;
    std::vector<HeldRow> held_; // record n's row in held_[n % window_] until its answer comes
    bool running_ = false;
    bool reporting_ = false; // the report began for this run
    ExportEnd end_;
    qint64 lineCounter_ = 0; // the line record at which the run stopped
    qint64 linesFound_ = 0;  // rows of the checking pass
    QString lastMessage_;
    QString problem_; // why writeRow() refused the row, a whole German sentence
    QString problemDetails_;
};
