/*
 * Provides two RecordStream kinds. LineByLine runs each record as a line on an ErpConnection and
 * keeps that single answer for answer(). FlightRecords hands records to a LineChannel under a
 * random run id, takes their answers in order through the connection's answerOf, and after lost
 * answers asks how far the run got through a connection built by the reopen callback.
 */
#include "gateway/RecordStream.h"

#include "gateway/GatewayTexts.h"
#include "gateway/LineChannel.h"

#include <QUuid>

std::unique_ptr<RecordStream> ErpConnection::recordsInFlight(int) {
    return nullptr;
}

LineFailure notConnectedFailure() {
    LineFailure failure;
    failure.text = GatewayTexts::invalidRequest();
    failure.details = GatewayTexts::notConnected();
    return failure;
}

Result<void, LineFailure> LineByLine::send(qint64 number, const QString &line) {
    // inHand_ is set before the run, so progress() names this record even when the run fails.
    inHand_ = number;
    if (connection_)
        answer_ = connection_->run(line);
    else
        answer_ = notConnectedFailure();
    // Only a failure that says it may have run marks the record as begun; a success leaves it
    // false.
    mayHaveRun_ = !answer_.ok() && answer_.failure().mayHaveRun;
    // Whatever became of it, the record is answered: answer() tells.
    return {};
}

Result<RunProgress> LineByLine::progress() {
    RunProgress progress;
    // If record 5 failed with its answer lost, this gives last 4 and begun true, meaning record 5
    // alone may have run.
    progress.last = inHand_ - 1;
    progress.begun = mayHaveRun_;
    return progress;
}

FlightRecords::FlightRecords(LineChannel &channel, bool capture, int window, AnswerOf answerOf,
                             Reopen reopen)
    : channel_(channel)
    , capture_(capture)
    , window_(window)
    , answerOf_(std::move(answerOf))
    , reopen_(std::move(reopen))
    , runId_(QUuid::createUuid().toByteArray(QUuid::Id128)) {}

Result<void, LineFailure> FlightRecords::send(qint64 number, const QString &line) {
    if (channel_.sendRecord(runId_, number, line, capture_))
        return {};
    QString none;
    // The channel holds the send's error, so answerOf with ok false builds the failure from it.
    // The empty text is never read.
    return answerOf_(false, none).failure();
}

ServerAnswer FlightRecords::answer() {
    const bool ok = channel_.takeRecordAnswer(capture_, text_);
    ServerAnswer answer = answerOf_(ok, text_);
    // A Skipped record is marked as such, separate from a refused one.
    if (!ok && channel_.errorCode() == LineChannel::Skipped)
        answer.failure().skipped = true;
    return answer;
}

bool FlightRecords::isOpen() const {
    return channel_.isOpen();
}

Result<RunProgress> FlightRecords::progress() {
    // Each call reopens, and for the Msm kind that spends the resume token, so only the first call
    // can get that far.
    Result<std::unique_ptr<ErpConnection>> fresh = reopen_();
    if (!fresh)
        return fresh.failure();
    LineChannel *channel = (*fresh)->serviceChannel();
    if (!channel || !channel->takesRecordsInFlight())
        return Failure{QString()};
    QString answer;
    if (!channel->progress(runId_, answer) || answer.isEmpty())
        return Failure{channel->errorText() + QLatin1Char(' ') + channel->errorDetails()};
    // last`begun`state
    bool number = false;
    RunProgress progress;
    // For example "12`1`x" gives last 12 and begun true, while "12``x" gives begun false. A
    // non-number or a value below -1 is rejected; -1 means no record was taken.
    progress.last = answer.section(QLatin1Char('`'), 0, 0).toLongLong(&number);
    progress.begun = !answer.section(QLatin1Char('`'), 1, 1).isEmpty();
    if (!number || progress.last < -1)
        return Failure{QString()};
    return progress;
}
