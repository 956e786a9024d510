/*
 * Wraps LineClient so that callers deal in QStrings: each request encodes its text with the server
 * charset chosen at connectTo(), hands the bytes to the client, and decodes the reply into the
 * caller's answer. The calls go connectTo(), greet(), then logOn() or resume(), then lines or
 * records. isOpen() holds only after greet() has succeeded, and greet() needs charset_, so later
 * calls can use charset_ without checking it again. Calls record their outcome through fail() or
 * succeed(), which errorCode(), errorText() and errorDetails() then report. reply_ and line_ are
 * buffers reused by every request, and resumable_ with resumeToken_ track whether this log-on can
 * be resumed on another connection.
 */
#include "gateway/LineChannel.h"

#include "gateway/GatewayTexts.h"

#include <QRandomGenerator>

#include <utility>

// Stores the outcome and returns true only for NoError, so a caller can end with return fail(...)
// and hand back false for any failure code, positive server codes included.
bool LineChannel::fail(int code, const QString &text, const QString &details) {
    errorCode_ = code;
    errorText_ = text;
    errorDetails_ = details;
    return code == NoError;
}

// A client failure that left the connection open, such as a request refused as too long before
// sending, maps to codeWhileOpen; LineClient::fail closes the connection, so a closed one means it
// broke, hence ConnectionLost.
bool LineChannel::takeClientError(int codeWhileOpen) {
    return fail(client_.isOpen() ? codeWhileOpen : ConnectionLost, client_.errorText(),
                client_.errorDetails());
}

bool LineChannel::connectTo(const QString &host, const QString &port,
                            const GatewaySettings &settings, const LineSecurity &security) {
    // Closing first and clearing the token means a reconnect never carries the old log-on's resume
    // state over.
    client_.close();
    resumable_ = false;
    resumeToken_.clear();
    connectTimeoutMs_ = settings.connectTimeoutMs;
    answerTimeoutMs_ = settings.answerTimeoutMs;
    charset_ = ServerCharset::byName(settings.charset);
    // Checked before any socket is opened, so an unknown name leaves the connection closed and
    // isOpen() false.
    if (!charset_)
        return fail(UnknownCharset, GatewayTexts::unknownCharset(settings.charset));
    if (!client_.connectTo(host, port, connectTimeoutMs_, security))
        return fail(ConnectFailed, client_.errorText(), client_.errorDetails());
    return succeed();
}

bool LineChannel::greet(char persona, const QString &nameSpace) {
    QByteArray encoded;
    QString error;
    // Closing here drops the connection that was opened but not greeted, so a caller cannot go on
    // without a greeting.
    if (!charset_ || !charset_->encode(nameSpace, encoded, &error)) {
        client_.close();
        return fail(Unencodable, error);
    }
    if (!client_.greet(persona, encoded, connectTimeoutMs_))
        return fail(ConnectFailed, client_.errorText(), client_.errorDetails());
    return succeed();
}

bool LineChannel::run(const QString &line, bool capture, QString &answer) {
    answer.resize(0);
    if (!isOpen())
        return fail(NotConnected, GatewayTexts::notConnected());
    line_.resize(0); // keeps the buffer for the next line
    QString error;
    if (!charset_->encode(line, line_, &error))
        return fail(Unencodable, error);
    return takeReply(client_.execute(line_, capture, answerTimeoutMs_, reply_), capture, answer);
}

bool LineChannel::logOn(const QString &company, const QString &branch, const QString &password,
                        bool capture, QString &answer) {
    answer.resize(0);
    resumable_ = false; // a log-on ends the one before, and with it its token
    resumeToken_.clear();
    if (!isOpen())
        return fail(NotConnected, GatewayTexts::notConnected());
    // All three fields are encoded before anything is sent; the first one the charset cannot take
    // ends the call with nothing on the wire.
    QByteArray fields[3];
    const QString *values[] = {&company, &branch, &password};
    QString error;
    for (int i = 0; i < 3; ++i)
        if (!charset_->encode(*values[i], fields[i], &error))
            return fail(Unencodable, error);
    return takeReply(client_.logOn(fields[0], fields[1], fields[2], answerTimeoutMs_, reply_),
                     capture, answer);
}

bool LineChannel::takeReply(bool sent, bool capture, QString &answer) {
    // A false sent with lineSent() true means the request left whole but no reply came, so it may
    // have run: AnswerLost. Otherwise nothing reached the service.
    if (!sent) {
        if (client_.lineSent())
            return fail(AnswerLost, client_.errorText(), client_.errorDetails());
        return takeClientError(LineRejected);
    }
    if (!reply_.ok()) {
        bool isNumber = false;
        // A numeric nonzero server code becomes the error code itself, anything else LineRejected:
        // code "8" gives errorCode() 8 and the held log-on text, while "x" parses to 0 and gives
        // LineRejected with the aborted text.
        const int code = reply_.code.toInt(&isNumber);
        const QString serverText = charset_->decode(reply_.errorText);
        return fail(isNumber && code != 0 ? code : LineRejected,
                    code == LogonHeld ? GatewayTexts::logonHeld(serverText)
                                      : GatewayTexts::lineAborted(serverText),
                    GatewayTexts::serverErrorDetails(QString::fromLatin1(reply_.code), serverText));
    }
    // With capture the answer is what the line wrote (the output field), otherwise its P0.
    const QByteArray &bytes = capture ? reply_.output : reply_.p0;
    charset_->decode(bytes.constData(), bytes.size(), answer);
    return succeed();
}

void LineChannel::close() {
    resumable_ = false;
    resumeToken_.clear();
    client_.close();
}

bool LineChannel::sendRecord(const QByteArray &runId, qint64 number, const QString &line,
                             bool capture) {
    if (!isOpen())
        return fail(NotConnected, GatewayTexts::notConnected());
    line_.resize(0);
    QString error;
    if (!charset_->encode(line, line_, &error))
        return fail(Unencodable, error);
    // Once the record was queued, lineSent() is true and a failing flush counts as AnswerLost; a
    // refusal before queueing that leaves the connection open maps to LineRejected.
    if (!client_.sendRecord(runId, number, line_, capture, answerTimeoutMs_))
        return client_.lineSent() ? fail(AnswerLost, client_.errorText(), client_.errorDetails())
                                  : takeClientError(LineRejected);
    return succeed();
}

bool LineChannel::takeRecordAnswer(bool capture, QString &answer) {
    answer.resize(0);
    // Only the socket is checked: records were sent earlier, so a closed connection means their
    // answers are lost rather than never sent.
    if (!client_.isOpen())
        return fail(AnswerLost, GatewayTexts::notConnected());
    return takeReply(client_.receive(answerTimeoutMs_, reply_), capture, answer);
}

bool LineChannel::progress(const QByteArray &runId, QString &answer) {
    answer.resize(0);
    if (!isOpen())
        return fail(NotConnected, GatewayTexts::notConnected());
    // Reading the progress never runs a record; its answer is always P0. The service waits
    // up to 2 s for a record a live process has begun before it answers, on top of the time
    // any answer may take.
    constexpr int serviceWaitMs = 2500;
    return takeReply(client_.progress(runId, answerTimeoutMs_ + serviceWaitMs, reply_), false,
                     answer);
}

void LineChannel::registerResumeToken() {
    if (!isOpen() || !client_.serviceKnows("resume"))
        return;
    // Four random 32-bit words make 16 bytes, sent as 32 hexadecimal characters.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray token =
        QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
    // The log-on's outcome stands whatever happens here: a token is an extra, never a failure.
    if (!client_.registerToken(token, answerTimeoutMs_, reply_) || !reply_.ok())
        return;
    // Kept only after the service accepted it, so takesRecordsInFlight() turns on only with a
    // registered token.
    resumeToken_ = token;
    resumable_ = true;
}

QByteArray LineChannel::takeResumeToken() {
    resumable_ = false;
    // Leaves resumeToken_ empty and resumable_ false, so a second call returns an empty token and
    // records no longer go in flight here.
    return std::exchange(resumeToken_, QByteArray());
}

bool LineChannel::resume(const QByteArray &token, bool capture, QString &answer) {
    answer.resize(0);
    if (!isOpen())
        return fail(NotConnected, GatewayTexts::notConnected());
    // Cleared before the request so a failed resume leaves this connection unresumable.
    resumable_ = false;
    if (!takeReply(client_.resume(token, answerTimeoutMs_, reply_), capture, answer))
        return false;
    // The connection counts as resumable only when the answer's first backtick-separated field is
    // non-empty: "7`x" sets it, while "`x" or an empty answer does not.
    resumable_ = !answer.section(QLatin1Char('`'), 0, 0).isEmpty();
    return true;
}

bool LineChannel::runRecord(char operation, const QStringList &fields, QString &answer) {
    answer.resize(0);
    if (!isOpen())
        return fail(NotConnected, GatewayTexts::notConnected());
    // Each field is encoded before sending; the first failure ends the call with nothing sent.
    QList<QByteArray> encoded(fields.size());
    QString error;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (!charset_->encode(fields[i], encoded[i], &error))
            return fail(Unencodable, error);
    return takeReply(client_.runRecord(operation, encoded, answerTimeoutMs_, reply_), false,
                     answer);
}

bool LineChannel::noteRun(const QStringList &fields) {
    QString answer;
    // The answer of a noted run is discarded; only success or failure counts.
    return runRecord('+', fields, answer);
}

bool LineChannel::askRuns(const QString &period, const QString &clients, QString &answer) {
    return runRecord('?', {period, clients}, answer);
}
