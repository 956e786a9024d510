#pragma once

#include "gateway/ErpConnection.h"
#include "gateway/GatewaySettings.h"
#include "gateway/LineChannel.h"
#include "gateway/ServerProfile.h"

#include <QString>

#include <memory>

// The MSM connection object: obtained from a profile file, it finds its line service through
// the profile's MSM keys (gateway/PROFILES.md) and talks to it with persona "M", capturing what
// each line writes: that is the answer of Xecute. Failures are "raised" as a false result;
// errorText()/errorDetails() say why.
class MsmClient : public ErpConnection {
public:
    // The server of an MSM profile (ReadServerProfile), with TLS when it says so; the TLS files
    // come from the settings.
    MsmClient(const ServerProfile &profile, const GatewaySettings &settings);
    MsmClient(const QString &host, const QString &port, const QString &nameSpace,
              const GatewaySettings &settings = {});

    void setSecurity(const LineSecurity &security) { security_ = security; }
    bool Login();
    // What the line wrote, in written; false when the line or the connection failed.
    bool Xecute(const QString &line, QString &written);
    void Logout();

    QString host() const { return host_; }
    QString port() const { return port_; }
    QString nameSpace() const { return nameSpace_; }
    QString errorText() const { return channel_.errorText(); }
    QString errorDetails() const { return channel_.errorDetails(); }

    ServerAnswer run(const QString &line) override;
    ServerAnswer logOn(const QString &company, const QString &branch,
                       const QString &password) override;
    void close() override { Logout(); }
    bool isOpen() const override { return channel_.isOpen(); }
    std::unique_ptr<RecordStream> recordsInFlight(int window) override;
    LineChannel *serviceChannel() override { return &channel_; }

private:
    // The answer of the channel's last call: what the line wrote, or the MSM kind's failure.
    ServerAnswer answerOf(bool ok, QString &written) const;
    // A fresh connection object for the same server, logged on with the resume token of this
    // one's last log-on (no password is kept): it may ask a run's progress, nothing else. The
    // token is used up.
    Result<std::unique_ptr<ErpConnection>> reopen();
    QString host_;
    QString port_;
    QString nameSpace_;
    GatewaySettings settings_;
    LineSecurity security_;
    LineChannel channel_;
};
