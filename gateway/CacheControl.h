#pragma once

#include "gateway/ErpConnection.h"
#include "gateway/GatewaySettings.h"
#include "gateway/LineChannel.h"

#include <QString>

// The client control of the Caché kind: setting the server property connects, setting the
// namespace property opens that namespace, then lines run one by one and answer in P0. It talks
// to the line service with persona "C", discarding output.
class CacheControl : public ErpConnection {
public:
    // Error codes besides the server's own (its error numbers, positive).
    using enum LineChannel::Code;

    explicit CacheControl(const GatewaySettings &settings = {});

    // "CN_IPTCP:host[port]" closes any open connection and connects; empty text disconnects.
    // The namespace is opened by the next setNameSpace(), or else by the next execute().
    void setServer(const QString &server);
    QString server() const { return server_; }
    // Opens the namespace on the connected server; stored for later when not connected.
    void setNameSpace(const QString &nameSpace);
    QString nameSpace() const { return nameSpace_; }
    // TLS for the connections that setServer() opens from now on.
    void setSecurity(const LineSecurity &security) { security_ = security; }

    // Runs the line; errorCode() tells whether it ran, P0() then holds its answer.
    void execute(const QString &line);
    int errorCode() const { return channel_.errorCode(); }
    QString errorText() const { return channel_.errorText(); }
    QString errorDetails() const { return channel_.errorDetails(); }
    QString P0() const { return p0_; }

    ServerAnswer run(const QString &line) override;
    ServerAnswer logOn(const QString &company, const QString &branch,
                       const QString &password) override;
    void close() override { setServer(QString()); }
    bool isOpen() const override { return channel_.isOpen(); }
    std::unique_ptr<RecordStream> recordsInFlight(int window) override;
    LineChannel *serviceChannel() override { return &channel_; }

private:
    // The answer of the channel's last call; takes text.
    ServerAnswer answerOf(QString &text) const;
    // A fresh control for the same server and namespace, logged on with the resume token of
    // this one's last log-on (no password is kept): it may ask a run's progress, nothing else.
    // The token is used up.
    Result<std::unique_ptr<ErpConnection>> reopen();
    GatewaySettings settings_;
    LineSecurity security_;
    QString server_;
    QString nameSpace_;
    QString p0_;
    LineChannel channel_;
};
