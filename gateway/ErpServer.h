#pragma once

#include "common/Result.h"
#include "common/UserMessages.h"
#include "gateway/ErpConnection.h"
#include "gateway/GatewaySettings.h"
#include "gateway/Logon.h"
#include "gateway/LogonRecord.h"

#include <QString>
#include <QStringList>

#include <memory>

class RecordStream;

// One session's way to the ERP server, the only one that windows, kwpctl, the export and the
// wage types use: the log-on in force with its connection (the Caché kind, the MSM kind, or in
// tests a stand-in, chosen once from the profile), lines, the records of an export run, the
// line service's record of completed runs, and a guard while an export sends.
class ErpServer {
public:
    explicit ErpServer(UserMessages &messages, const GatewaySettings &settings = {});
    ErpServer(const ErpServer &) = delete;
    ErpServer &operator=(const ErpServer &) = delete;

    // Where profiles lie, time-outs, character set, longest line, records in flight.
    GatewaySettings &settings() { return settings_; }
    const GatewaySettings &settings() const { return settings_; }

    // The log-on in force: profile, company, branch, user and the connection's state.
    const LogonRecord &logon() const { return logon_; }
    // Connects the values' profile on a new connection, then checks company, branch and
    // password on the server; on success ProfileName, CompanyNo, BranchNo, UserId and UserName
    // are set and the new connection replaces the one in force, whose log-on otherwise stays
    // as it was. Shows nothing itself but a failed check request. The value: the server's
    // fiscal year.
    LogonResult LogOn(const LogonValues &values);
    // The log-off: closes the connection; sends nothing.
    void ServerLogout();

    // Runs the line. A failure has been shown ("Ungültige Anfrage"); one that dropped the
    // connection also clears Connected.
    ServerAnswer ServerExecute(const QString &line);
    // Shows a line or record that failed elsewhere as ServerExecute shows one.
    void tell(const LineFailure &failure);
    // Why the line cannot be sent as it is (a character outside the server's character set, a
    // line longer than the server runs), or empty text.
    QString lineProblem(const QString &line) const;
    // Connected: logged on, and the connection did not drop since.
    bool isOpen() const { return logon_.Connected; }

    // The records of one export run: in flight where the connection's line service takes them
    // and settings().recordsInFlight is above 0, otherwise one at a time.
    std::unique_ptr<RecordStream> records();

    // The line service's record of completed runs (gateway/mumps/PROTOCOL.md, "D+", "D?"):
    // whether the connection's service keeps one; the notes of a period for any of the clients
    // ("3,999"), one a line, newest first; a completed run noted under the log-on's company and
    // branch (fields: period, clients, records taken, begun, workstation, user name).
    bool keepsRunRecord();
    Result<QString> askRuns(const QString &period, const QString &clients);
    Result<void> noteRun(const QStringList &fields);

    // While an export sends its records on the connection, a new log-on or anything that would
    // send between two of them waits or is refused: the guard says so until it is destroyed.
    class Busy {
    public:
        Busy(Busy &&other) noexcept;
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;
        ~Busy();

    private:
        friend class ErpServer;
        explicit Busy(ErpServer &server);
        ErpServer *server_;
    };
    [[nodiscard]] Busy busy() { return Busy(*this); }
    bool isBusy() const { return busy_; }

    // A log-on made elsewhere, with its connection (tests put their stand-in here); the one in
    // force is closed.
    void adopt(LogonRecord logon);
    // Hands the log-on in force back with its connection, and is logged off.
    LogonRecord release();

private:
    LogonResult logOnNewConnection(const LogonValues &values);
    // The password check: empty text without a request when the password is empty, otherwise
    // the answer of the connection's log-on request (empty when it failed: the user was told).
    QString CheckServerPassword(const QString &company, const QString &branch,
                                const QString &password);
    // The one place that fills the log-on record after a check that named a user: profile,
    // company, branch, user id and name. The password is not kept.
    void takeLogOn(const LogonValues &values, const QString &checkAnswer);

    UserMessages &messages_;
    GatewaySettings settings_;
    LogonRecord logon_;
    bool busy_ = false;
};
