#pragma once

#include "common/UserMessages.h"
#include "core/PayrollDatabase.h"
#include "gateway/ErpServer.h"
#include "gateway/LogonSettings.h"

#include <QDate>
#include <QString>

#include <functional>

// What one run of the program shares between its windows and procedures: the ERP server with
// the log-on record, the payroll connection `adocon`, the query text `sqltext`, the settings,
// and where messages go. Created in main (and in kwpctl, and in each test) and handed to
// whoever needs it.
class Session {
public:
    explicit Session(UserMessages &messages, const GatewaySettings &gatewaySettings = {});
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    UserMessages &messages() const { return messages_; }
    // The log-on record, the server connection, and the guard while an export sends on it.
    ErpServer &server() { return server_; }
    const ErpServer &server() const { return server_; }
    PayrollConnection &adocon() { return adocon_; }

    // The query file's text, read once at start-up.
    const QString &sqltext() const { return sqltext_; }
    void setSqltext(const QString &text) { sqltext_ = text; }
    // The user's last successful log-on.
    const LogonSettings &storedLogon() const { return storedLogon_; }
    void setStoredLogon(const LogonSettings &stored) { storedLogon_ = stored; }
    // Where export journals go; empty: the user's data location.
    const QString &journalDirectory() const { return journalDirectory_; }
    void setJournalDirectory(const QString &directory) { journalDirectory_ = directory; }
    // Today's date as the session sees it; tests pin it.
    QDate today() const { return today_(); }
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

private:
    UserMessages &messages_;
    ErpServer server_;
    PayrollConnection adocon_;
    QString sqltext_;
    LogonSettings storedLogon_;
    QString journalDirectory_;
    std::function<QDate()> today_ = [] { return QDate::currentDate(); };
};
