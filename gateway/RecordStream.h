#pragma once

#include "gateway/ErpConnection.h"

#include <QByteArray>
#include <QString>

#include <functional>

// How far an export run got on the server, as asked after answers were lost.
struct RunProgress {
    qint64 last = -1;  // the last record the server took (0: the opening record); -1: none
    bool begun = true; // the record after it was begun: the server may have run it
};

// The records of one export run on their way to the server: the opening record (number 0),
// then the line records in order, each a line that hands it to the ERP's import. One at a
// time, each record is answered before the next leaves; where the line service takes them, up
// to window() records go ahead of their answers, and the server runs them in order and stops
// the run at the first one it refuses. Which of the two it is, is the connection's business:
// the export sends the same way to both.
class RecordStream {
public:
    virtual ~RecordStream() = default;

    // The most records on their way at once; 1: one at a time.
    virtual int window() const = 0;
    // Hands record number to the server, after every record before it. A failure: the record
    // did not go out whole.
    virtual Result<void, LineFailure> send(qint64 number, const QString &line) = 0;
    // The answer to the oldest record sent and not yet answered.
    virtual ServerAnswer answer() = 0;
    // False once the connection is gone.
    virtual bool isOpen() const = 0;
    // After an answer was lost: how far the run got. In flight, a fresh connection of the same
    // log-on asks the line service, which also stops the run there; one at a time, the record
    // in hand is the only one that may have run. A failure when it cannot be told; its text is
    // why, for the developer.
    virtual Result<RunProgress> progress() = 0;
};

// One record at a time, each a line run on the connection and answered before the next one
// leaves. Without a connection every record fails as a line does.
class LineByLine final : public RecordStream {
public:
    explicit LineByLine(ErpConnection *connection)
        : connection_(connection) {}

    int window() const override { return 1; }
    Result<void, LineFailure> send(qint64 number, const QString &line) override;
    ServerAnswer answer() override { return std::move(answer_); }
    bool isOpen() const override { return connection_ && connection_->isOpen(); }
    Result<RunProgress> progress() override;

private:
    ErpConnection *connection_;
    ServerAnswer answer_ = QString();
    qint64 inHand_ = -1;     // the record sent last
    bool mayHaveRun_ = true; // whether it may have run when it failed
};

// Records in flight (gateway/mumps/PROTOCOL.md): each one handed to the line service as a
// record of the run without waiting for the one before, the answers taken in the order sent.
// After lost answers a fresh connection logs on with the log-on's resume token and asks how far
// the run got.
class FlightRecords final : public RecordStream {
public:
    // The connection's answer to the channel's last call, as its run() gives it; takes text.
    using AnswerOf = std::function<ServerAnswer(bool ok, QString &text)>;
    // A fresh connection to the same server, logged on with the resume token.
    using Reopen = std::function<Result<std::unique_ptr<ErpConnection>>()>;

    // capture: the answer is what the line wrote (the MSM kind), else P0.
    FlightRecords(LineChannel &channel, bool capture, int window, AnswerOf answerOf, Reopen reopen);

    int window() const override { return window_; }
    Result<void, LineFailure> send(qint64 number, const QString &line) override;
    ServerAnswer answer() override;
    bool isOpen() const override;
    Result<RunProgress> progress() override;

private:
    LineChannel &channel_;
    bool capture_;
    int window_;
    AnswerOf answerOf_;
    Reopen reopen_;
    QByteArray runId_; // names the run on the line service
    QString text_;     // reused from answer to answer
};
