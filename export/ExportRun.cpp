#include "export/ExportRun.h"

#include "common/UserMessages.h"
#include "core/ClientKeys.h"
#include "core/Conversions.h"
#include "core/PayrollTexts.h"
#include "core/Preview.h"
#include "core/QueryFile.h"
#include "core/Session.h"
#include "export/ExportOrigin.h"
#include "export/ExportProgressView.h"
#include "export/ExportRecords.h"
#include "export/ExportTexts.h"
#include "gateway/ErpServer.h"
#include "gateway/RecordStream.h"

#include <algorithm>
#include <utility>

namespace {
constexpr int employeeColumn = 1;

// The heading the user knows a result column by, from the preview grid.
QString heading(int column) {
    const QList<PreviewColumn> designed = designedPreviewColumns();
    if (column < designed.size())
        return designed[column].heading;
    if (column == designed.size())
        return ExportTexts::svnrHeading();
    return ExportTexts::columnHeading(column + 1);
}

int meterValue(qint64 value) {
    return int(qBound<qint64>(qint64(INT_MIN), value, qint64(INT_MAX)));
}
} // namespace

// A row whose record is on its way, read once for its record and held until the answer comes.
struct ExportRun::HeldRow : ReportRow {
    QList<QVariant> values;
    QVariant value(int column) const override { return values.value(column); }
    void read(const PayrollQuery &rows, int columnCount) {
        values.resize(columnCount);
        for (int column = 0; column < columnCount; ++column)
            values[column] = rows.value(column);
    }
};

// Where the sending stands. Records are numbered as they are sent: 0 the opening record, then
// the line records from 1.
struct ExportRun::Sending {
    qint64 sent = -1;     // the last record sent
    qint64 answered = -1; // the last record answered
    bool rowsEnded = false;
    bool abandoned = false; // the program is ending
    // The first record in the order sent that the server did not take: refused, failed there,
    // or not run because the run had been stopped on the server (halted).
    qint64 refusedAt = -1;
    ServerAnswer refusal = QString();
    bool halted = false;
    // A failure on this side (the payroll database, a value) that ended the reading at the
    // record it would have been.
    std::optional<Failure> local;
    qint64 localAt = 0;
};

ExportRun::ExportRun(Session &session, ExportProgressView &view, ExportOrigin &origin,
                     ExportReport *report)
    : session_(session)
    , server_(session.server())
    , view_(view)
    , origin_(origin)
    , messages_(session.messages())
    , report_(report)
    , check_(RecordCheck::forServer(server_.settings().charset))
    , maxLineLength_(usableLineLength(server_.settings()))
    , locale_(regionalLocale())
    , writer_(check_, locale_) {}

ExportRun::~ExportRun() = default;

ExportRun::Outcome ExportRun::run(qint64 reccount) {
    // The hidden export button keeps a second run out; this guards the code path as well.
    if (running_)
        return Outcome::NotStarted;
    running_ = true;
    // Nothing that would send on the connection or read the database comes between two records.
    const ErpServer::Busy busy = server_.busy();
    reporting_ = false;
    database_ = session_.adocon().database();
    end_ = ExportEnd();
    lineCounter_ = 0;
    linesFound_ = -1;
    lastMessage_.clear();
    const Outcome outcome = execute(reccount);
    rows_.reset();
    stream_.reset();
    endReport(outcome);
    running_ = false;
    database_ = QSqlDatabase();
    return outcome;
}

void ExportRun::endReport(Outcome outcome) {
    end_.outcome = outcome;
    end_.linesFound = linesFound_;
    if (outcome == Outcome::Abandoned && end_.message.isEmpty())
        end_.message = ExportTexts::programEnded();
    if (reporting_ && report_)
        report_->end(end_);
    reporting_ = false;
}

ExportRun::Outcome ExportRun::execute(qint64 reccount) {
    origin_.setExportButtonVisible(false);
    if (!origin_.letMessageLoopRun())
        return Outcome::Abandoned;

    const ExportSelection selection = origin_.selection();
    const QString nothingSent = QLatin1Char(' ') + ExportTexts::nothingSent();
    // The opening record would announce an export of no client at all.
    if (!namesClients(selection.clientKeyList))
        return notStarted(PayrollTexts::noClientMarked() + nothingSent);
    if (report_) {
        if (const Result<void> begun = report_->begin(selection, session_.sqltext()); !begun) {
            // No text: the user chose not to send (an earlier run of the selection).
            if (begun.failure().text.isEmpty()) {
                origin_.setExportButtonVisible(true);
                return Outcome::NotStarted;
            }
            return notStarted(begun.failure().text);
        }
        reporting_ = true;
    }
    if (const QString problem = regionalSettingsProblem(locale_); !problem.isEmpty())
        return notStarted(problem + nothingSent);
    const Statement statement =
        substituteQuery(session_.sqltext(), selection.period, selection.clientKeyList);
    if (!statement.ok)
        return notStarted(statement.failure.text + nothingSent, statement.failure.details);
    const QString opening =
        ServerCallLine::forRecord(openingRecord(selection.clientKeyList, selection.period));
    if (opening.size() > maxLineLength_)
        return notStarted(ExportTexts::openingTooLong(maxLineLength_) + ExportTexts::nothingSent());

    // A first pass over the rows finds every value that cannot travel before the server has
    // seen a single record; the rows are read again to send them, never all held.
    if (!checkRows(statement.text))
        return Outcome::NotStarted;
    rows_.emplace(database_);
    if (!runStatement(*rows_, statement.text))
        return Outcome::NotStarted;
    columnCount_ = rows_->columnCount();

    view_.showWindow();
    view_.setOkVisible(false);
    view_.setMeterBounds(1, meterValue(reccount == countLines ? linesFound_ : reccount));
    return send(opening);
}

bool ExportRun::runStatement(PayrollQuery &rows, const QString &statement) {
    if (rows.exec(statement))
        return true;
    notStarted(ExportTexts::queryNotRun() + ExportTexts::nothingSent(), rows.error());
    return false;
}

bool ExportRun::checkRows(const QString &statement) {
    PayrollQuery rows(database_);
    if (!runStatement(rows, statement))
        return false;
    columnCount_ = rows.columnCount();
    // The server refuses every line record of another width, after the opening record.
    if (columnCount_ != queryColumnCount) {
        notStarted(PayrollTexts::queryColumns(columnCount_, queryColumnCount) + QLatin1Char(' ') +
                   ExportTexts::nothingSent());
        return false;
    }
    qint64 found = 0;
    while (rows.next()) {
        ++found;
        if (!writeRow(rows, nullptr)) {
            notStarted(problem_ + QLatin1Char(' ') + ExportTexts::nothingSent(), problemDetails_);
            return false;
        }
    }
    if (!rows.error().isEmpty()) {
        notStarted(ExportTexts::readFailureBeforeSending() + ExportTexts::nothingSent(),
                   rows.error());
        return false;
    }
    linesFound_ = found;
    return true;
}

bool ExportRun::writeRow(const PayrollQuery &row, ServerCallLine *line) {
    writer_.begin(line);
    // The value that takes most of the line is the one to name when the line is too long.
    int longest = 0;
    qsizetype longestSize = -1;
    qsizetype recordLength = 0;
    for (int column = 0; column < columnCount_; ++column) {
        const qsizetype before = line ? line->text().size() : 0;
        if (!writer_.add(row, column))
            return refuseRow(row, column, writer_.problem());
        const qsizetype size = line ? line->text().size() - before : writer_.lastText().size();
        recordLength += writer_.lastText().size() + 1;
        if (size > longestSize) {
            longestSize = size;
            longest = column;
        }
    }
    if (!line) {
        if (ServerCallLine::longestLineFor(recordLength) <= maxLineLength_)
            return true;
        checkedLine_.begin();
        return writeRow(row, &checkedLine_);
    }
    if (line->finishedLength() <= maxLineLength_)
        return true;
    return refuseRow(row, longest,
                     ExportTexts::lineTooLong(line->finishedLength(), maxLineLength_));
}

bool ExportRun::refuseRow(const PayrollQuery &row, int column, const QString &problem) {
    const QString employee =
        columnCount_ > employeeColumn ? generalText(row.value(employeeColumn)) : QString();
    problem_ = ExportTexts::valueCannotTravel(heading(column), employee, problem);
    problemDetails_ =
        ExportTexts::valueDetails(column + 1, generalText(row.value(column), locale_).left(200));
    return false;
}

ExportRun::Outcome ExportRun::send(const QString &opening) {
    stream_ = server_.records();
    window_ = stream_->window();
    held_.resize(size_t(window_));
    Sending sending;
    for (;;) {
        // The opening record is answered before any line record leaves. Then the window is
        // refilled once half of it was answered: records leave in batches.
        const qint64 ahead = sending.answered < 0 ? 1 : window_;
        if (sending.refusedAt < 0 && sending.sent - sending.answered <= ahead / 2)
            if (std::optional<Outcome> outcome = refill(sending, ahead, opening))
                return *outcome;
        if (sending.answered == sending.sent)
            return finish(sending);
        if (std::optional<Outcome> outcome = takeAnswer(sending))
            return *outcome;
    }
}

std::optional<ExportRun::Outcome> ExportRun::refill(Sending &sending, qint64 ahead,
                                                    const QString &opening) {
    while (!sending.rowsEnded && !sending.abandoned && !sending.local &&
           sending.sent - sending.answered < ahead) {
        const qint64 number = sending.sent + 1;
        if (number > 0 && !readRow(sending, number))
            break;
        sending.sent = number;
        const Result<void, LineFailure> sent =
            stream_->send(number, number == 0 ? opening : line_.finish());
        if (!sent)
            return lost(sending, sent.failure());
    }
    return std::nullopt;
}

bool ExportRun::readRow(Sending &sending, qint64 number) {
    const auto stop = [&](qint64 at, const QString &text, const QString &details) {
        sending.local = Failure{text, details};
        sending.localAt = at;
        return false;
    };
    if (!rows_->next()) {
        // A connection closed under the run ends the rows without an error of its own; that is
        // no end of the data.
        QString error = rows_->error();
        if (error.isEmpty() && !database_.isOpen())
            error = ExportTexts::closedDatabase();
        if (!error.isEmpty())
            return stop(number - 1, ExportTexts::readFailure(), error);
        sending.rowsEnded = true;
        return false;
    }
    HeldRow &row = held(number);
    row.read(*rows_, columnCount_);
    showOnMeter(number, true);
    if (!origin_.letMessageLoopRun()) {
        sending.abandoned = true;
        return false;
    }
    // What ran in the message loop may have closed the database under the row.
    if (!database_.isOpen())
        return stop(number, ExportTexts::readFailure(), ExportTexts::closedDatabase());
    line_.begin();
    if (!writeRow(*rows_, &line_))
        return stop(number, problem_, problemDetails_);
    return true;
}

std::optional<ExportRun::Outcome> ExportRun::takeAnswer(Sending &sending) {
    ServerAnswer answer = stream_->answer();
    const qint64 number = ++sending.answered;
    if (answer.ok() && answer->isEmpty()) {
        taken(number);
        return std::nullopt;
    }
    if (!answer.ok()) {
        const LineFailure &failure = answer.failure();
        if (!failure.skipped && (failure.mayHaveRun || !stream_->isOpen())) {
            // After a refusal the service runs nothing more: the rest were skipped.
            if (sending.refusedAt >= 0) {
                sending.answered = sending.sent;
                return std::nullopt;
            }
            --sending.answered;
            return lost(sending, failure);
        }
    }
    // Refused, failed on the server, or skipped after the first of these, as expected;
    // skipped first, the run had been stopped on the server before this record, which did not
    // run.
    if (sending.refusedAt < 0) {
        sending.halted = number > 0 && !answer.ok() && answer.failure().skipped;
        sending.refusedAt = number;
        sending.refusal = std::move(answer);
    }
    return std::nullopt;
}

void ExportRun::taken(qint64 number) {
    if (number == 0) {
        end_.openingTaken = true;
        return;
    }
    ++end_.linesTaken;
    if (report_)
        report_->lineTaken(held(number));
    showOnMeter(number, false);
}

ExportRun::Outcome ExportRun::lost(const Sending &sending, const LineFailure &failure) {
    server_.tell(failure);
    // A fresh connection of the same log-on asks the service how far the run got, which also
    // stops it there. Without the service's word only what was answered is certain, and every
    // record sent after it may have run: the service goes on with what it received.
    const Result<RunProgress> asked = stream_->progress();
    const bool known = asked && asked->last <= sending.sent;
    const RunProgress progress = known ? *asked : RunProgress{sending.answered, true};
    if (!known)
        end_.uncertainLast = sending.sent;
    end_.openingTaken = progress.last >= 0;
    for (qint64 n = std::max<qint64>(sending.answered + 1, 1); n <= progress.last; ++n) {
        ++end_.linesTaken;
        if (report_)
            report_->lineTaken(held(n));
    }
    if (sending.rowsEnded && progress.last == sending.sent && !progress.begun)
        return completed();
    lineCounter_ = progress.last + 1;
    if (progress.begun && lineCounter_ > 0 && lineCounter_ <= sending.sent && report_)
        report_->lineUncertain(held(lineCounter_));
    LineFailure stop = failure;
    stop.mayHaveRun = progress.begun;
    if (!known)
        stop.details += ExportTexts::progressUnread(asked ? QString() : asked.failure().text);
    return stopped(progress.begun ? ExportTexts::noAnswer(lineCounter_)
                                  : ExportTexts::notReached(lineCounter_),
                   stop);
}

ExportRun::Outcome ExportRun::finish(const Sending &sending) {
    // What comes first in the order of the records decides, as in a run one at a time.
    if (sending.refusedAt >= 0) {
        lineCounter_ = sending.refusedAt;
        if (sending.refusal.ok())
            return refused(*sending.refusal);
        const LineFailure &failure = sending.refusal.failure();
        if (sending.halted)
            return stopped(ExportTexts::haltedOnServer(lineCounter_), failure);
        server_.tell(failure);
        return stopped(ExportTexts::notReached(lineCounter_), failure);
    }
    lineCounter_ = sending.localAt;
    if (sending.abandoned)
        return Outcome::Abandoned;
    if (sending.local)
        return stopped(sending.local->text, sending.local->details);
    return completed();
}

void ExportRun::showOnMeter(qint64 number, bool inHand) {
    if ((window_ == 1) == inHand)
        view_.setMeterPosition(meterValue(number));
}

ExportRun::HeldRow &ExportRun::held(qint64 number) {
    return held_[size_t(number % window_)];
}

ExportRun::Outcome ExportRun::completed() {
    rows_.reset();
    view_.setOkVisible(true);
    origin_.setExportButtonVisible(true);
    return Outcome::Completed;
}

ExportRun::Outcome ExportRun::notStarted(const QString &text, const QString &details) {
    tell(text, details);
    origin_.setExportButtonVisible(true);
    return Outcome::NotStarted;
}

ExportRun::Outcome ExportRun::refused(const QString &answer) {
    rows_.reset();
    end_.stoppedAt = lineCounter_;
    end_.message = answer;
    lastMessage_ = answer;
    messages_.tell(answer);
    view_.hideWindow();
    return Outcome::Refused;
}

ExportRun::Outcome ExportRun::stopped(const QString &text, const LineFailure &failure) {
    end_.uncertain = failure.mayHaveRun;
    return stopped(text, failure.text + QLatin1Char(' ') + failure.details);
}

ExportRun::Outcome ExportRun::stopped(const QString &text, const QString &details) {
    // As after a refusal: the export button stays hidden, because starting again would send
    // the records the server already took a second time.
    rows_.reset();
    end_.stoppedAt = lineCounter_;
    tell(text + QLatin1Char(' ') + takenText(), details);
    view_.hideWindow();
    return Outcome::Stopped;
}

QString ExportRun::takenText() const {
    const QString text =
        end_.openingTaken ? ExportTexts::takenLines(end_.linesTaken) : ExportTexts::takenNone();
    if (!end_.uncertain)
        return text;
    if (end_.uncertainLast > lineCounter_)
        return text + ExportTexts::uncertainRange(lineCounter_, end_.uncertainLast);
    return text + ExportTexts::uncertainRecord(lineCounter_);
}

void ExportRun::tell(const QString &text, const QString &details) {
    lastMessage_ = text;
    end_.message = text;
    end_.details = details;
    messages_.tell(text, QString(), details);
}
