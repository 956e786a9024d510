#pragma once

#include "common/Result.h"

#include <QString>

#include <memory>

class LineChannel;
class RecordStream;

// Why a line (or a record of an export run) did not give an answer.
struct LineFailure : Failure {
    // The line went out whole before its answer was lost (a time-out, a break): the server may
    // have run it.
    bool mayHaveRun = false;
    // A record in flight that the server did not run: the run had been stopped before it.
    bool skipped = false;
};

// The failure of a line that found no connection: it was not sent.
LineFailure notConnectedFailure();

// What a line answered, or why it failed: callers tell a failed line from an empty answer.
using ServerAnswer = Result<QString, LineFailure>;

// An open way to the ERP server, whatever its kind: the Caché control, the MSM connection
// object, or the tests' stand-in. ErpServer chooses the kind once, from the server profile, and
// then only talks to this interface.
class ErpConnection {
public:
    virtual ~ErpConnection() = default;
    // Runs one line; a failure carries the text the user is shown for this kind.
    virtual ServerAnswer run(const QString &line) = 0;
    // Logs the connection on with the server's password check (company, branch and password
    // travel as data); the answer is the check's. The line service runs no line before.
    virtual ServerAnswer logOn(const QString &company, const QString &branch,
                               const QString &password) = 0;
    // Closes the connection (the Caché control's empty server property, MSM's Logout).
    virtual void close() = 0;
    // False once the connection was closed or dropped after a time-out or a break.
    virtual bool isOpen() const = 0;

    // The records of an export run sent ahead of their answers, at most window of them, where
    // the line service takes them (gateway/mumps/PROTOCOL.md); null where it does not: they then
    // go one at a time, each as a line.
    virtual std::unique_ptr<RecordStream> recordsInFlight(int window);
    // The line service behind the connection, for its requests beyond lines (the record of
    // completed runs); null for a connection that does not go through the line service.
    virtual LineChannel *serviceChannel() { return nullptr; }
};
