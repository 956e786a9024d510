/*
 * Speaks the line service's framing over a LineSocket: every frame is eight ASCII length digits
 * followed by that many payload bytes, and the first request bytes name its kind ('X', 'L', 'F',
 * 'Q', 'T', 'R', 'D', or "KWP1" for the greeting). Requests are built in tx_ and go out through
 * request(), which sends and then waits for one reply under a single deadline; records instead
 * gather in pending_, and receive() reads their replies later. Replies are read into rx_ from
 * rxStart_, so several buffered replies are taken one at a time. An error through fail() closes
 * the connection and clears all buffered state, while a request too long to send only sets the
 * error text and leaves the connection usable. lineSent_ tells callers whether a failing request
 * had already left whole.
 */
#include "gateway/LineClient.h"

#include "gateway/GatewayTexts.h"

#include <cstring>

namespace {
// Every length, in frame headers and in fields, is written as exactly this many decimal digits.
constexpr qsizetype headerSize = 8;
// The largest payload a request may carry (1 MiB); larger requests are refused before anything is
// sent.
constexpr qsizetype maxPayload = 1048576;

// Formats milliseconds as seconds with up to three significant digits and a decimal comma: 2500
// gives "2,5" and 30000 gives "30".
QString seconds(int ms) {
    return QString::number(ms / 1000.0, 'g', 3).replace('.', ',');
}

// Writes the digits right to left, zero-padded: 13 becomes "00000013".
void appendLength(QByteArray &out, qsizetype length) {
    char digits[headerSize];
    for (int i = headerSize - 1; i >= 0; --i) {
        digits[i] = char('0' + length % 10);
        length /= 10;
    }
    out.append(digits, headerSize);
}

// The length in eight ASCII digits, or -1 when they are not digits.
qsizetype parseLength(const char *digits) {
    qsizetype length = 0;
    // "00000013" gives 13; "0000001a" gives -1 at its last digit.
    for (int i = 0; i < headerSize; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return -1;
        length = length * 10 + (digits[i] - '0');
    }
    return length;
}

// A TLS alert record (content type 21, version 3.x): a TLS service answering a plain client.
bool looksLikeTlsAlert(const char *bytes) {
    // Callers pass at least two readable bytes: parseReply only once eight are buffered, and
    // receiveReply after checking for two.
    return bytes[0] == '\x15' && bytes[1] == '\x03';
}
} // namespace

LineClient::~LineClient() {
    close();
}

// Drops queued records and unread replies along with the socket and forgets the greeting, so the
// next use needs connectTo() and greet() again.
void LineClient::close() {
    socket_.close();
    tlsRequired_ = false;
    greeted_ = false;
    requestKinds_.clear();
    pending_.clear();
    rx_.clear();
    rxStart_ = 0;
}

// Always closes first, so after any failure routed here isOpen() is false and the caller must
// reconnect.
bool LineClient::fail(const QString &text, const QString &details) {
    close();
    errorText_ = text;
    errorDetails_ = details;
    return false;
}

bool LineClient::failBroken(const QString &details) {
    return fail(GatewayTexts::connectionBroken(peer_), details);
}

bool LineClient::failSocket(LineSocket::Status status, int timeoutMs) {
    if (status == LineSocket::Status::TimedOut)
        return fail(GatewayTexts::noAnswerInTime(peer_, seconds(timeoutMs)),
                    QStringLiteral("time-out after %1 ms").arg(timeoutMs));
    return failBroken(socket_.details());
}

bool LineClient::failNeedsTls() {
    fail(GatewayTexts::serverNeedsTls(peer_),
         QStringLiteral("TLS alert in answer to a plain request"));
    // Set after fail(), because the close() inside it clears the flag; greet() reads it to keep
    // this text.
    tlsRequired_ = true;
    return false;
}

bool LineClient::connectTo(const QString &host, const QString &port, int timeoutMs,
                           const LineSecurity &security) {
    close();
    peer_ = host + QLatin1Char(':') + port;
    // One deadline covers both the TCP connect and the TLS handshake.
    const Deadline deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const LineSocket::Status status = socket_.connectTo(host, port, deadline);
    if (status == LineSocket::Status::TimedOut)
        return fail(GatewayTexts::noGreetingInTime(peer_, seconds(timeoutMs)), socket_.details());
    if (status != LineSocket::Status::Ok)
        return fail(GatewayTexts::connectionFailed(peer_), socket_.details());
    if (security.tls && !startTls(security, host, deadline, timeoutMs))
        return false;
    errorText_.clear();
    errorDetails_.clear();
    return true;
}

bool LineClient::startTls(const LineSecurity &security, const QString &host, Deadline deadline,
                          int timeoutMs) {
    // Without a CA file no certificate could be checked, so the handshake is not attempted.
    if (security.caFile.isEmpty())
        return fail(GatewayTexts::noCaFile(peer_), QString());
    switch (socket_.startTls(security, host, deadline)) {
    case LineSocket::Status::Ok:
        return true;
    case LineSocket::Status::Rejected:
        return fail(GatewayTexts::certificateRejected(peer_), socket_.details());
    case LineSocket::Status::TimedOut:
        return fail(GatewayTexts::noTlsInTime(peer_, seconds(timeoutMs)), socket_.details());
    default:
        return fail(GatewayTexts::tlsFailed(peer_), socket_.details());
    }
}

bool LineClient::greet(char persona, const QByteArray &nameSpace, int timeoutMs) {
    if (!isOpen())
        return fail(GatewayTexts::connectionMissing(), QString());
    const Deadline deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    tx_.resize(0);
    // The payload is "KWP1", the persona byte and the namespace: persona 'C' with namespace "ABC"
    // gives "00000008KWP1CABC".
    appendLength(tx_, 5 + nameSpace.size());
    tx_.append("KWP1", 4);
    tx_.append(persona);
    tx_.append(nameSpace);
    Reply reply;
    // Read before the exchange, since a failure there closes the socket.
    const bool tls = isTls();
    if (!sendFrame(deadline, timeoutMs) || !receiveReply(deadline, timeoutMs, reply)) {
        // The TLS-alert text already says what went wrong, so it is kept as it stands.
        if (tlsRequired_)
            return false;
        errorDetails_ = errorText_ + QLatin1Char(' ') + errorDetails_;
        // A TLS service waits for a handshake that a plain greeting never completes.
        errorText_ = GatewayTexts::greetingUnanswered(peer_, QString::fromLatin1(nameSpace), tls);
        return false;
    }
    if (!reply.ok())
        return fail(refusalText(reply.code, nameSpace),
                    QString::fromLatin1(reply.code + ' ' + reply.errorText));
    greeted_ = true;
    // The greeting's P0 is split at spaces into requestKinds_, which close() clears again.
    requestKinds_ = reply.p0.split(' ');
    return true;
}

QString LineClient::refusalText(const QByteArray &code, const QByteArray &nameSpace) const {
    // The service answers a connection it will not serve before it reads the greeting.
    if (code == "3")
        return GatewayTexts::peerNotAllowed(peer_);
    if (code == "4")
        return GatewayTexts::serviceBusy(peer_);
    if (code == "7")
        return GatewayTexts::serviceCannotServe(peer_);
    return GatewayTexts::namespaceRefused(peer_, QString::fromLatin1(nameSpace));
}

bool LineClient::execute(const QByteArray &line, bool capture, int timeoutMs, Reply &reply) {
    lineSent_ = false;
    if (!isOpen() || !greeted_)
        return fail(GatewayTexts::notConnected(), QString());
    if (line.size() + 2 > maxPayload) {
        // Nothing was sent: the connection stays usable.
        errorText_ = GatewayTexts::lineTooLongNotSent(line.size());
        errorDetails_.clear();
        return false;
    }
    tx_.resize(0); // keeps the buffer for the next line
    // The payload is 'X', the capture flag and the line, two bytes beyond the line: "ab" without
    // capture goes out as "00000004X0ab".
    appendLength(tx_, line.size() + 2);
    tx_.append('X');
    tx_.append(capture ? '1' : '0');
    tx_.append(line);
    return request(timeoutMs, reply);
}

bool LineClient::logOn(const QByteArray &company, const QByteArray &branch,
                       const QByteArray &password, int timeoutMs, Reply &reply) {
    lineSent_ = false;
    if (!isOpen() || !greeted_)
        return fail(GatewayTexts::logonNotSentNoConnection(), QString());
    // The 'L' byte plus three fields of eight length digits and their bytes: company "1", branch
    // "2" and password "pw" give 1 + 24 + 4 = 29.
    const qsizetype size = 1 + 3 * headerSize + company.size() + branch.size() + password.size();
    if (size > maxPayload) {
        errorText_ = GatewayTexts::logonTooLong();
        errorDetails_.clear();
        return false;
    }
    tx_.resize(0);
    appendLength(tx_, size);
    tx_.append('L');
    for (const QByteArray *field : {&company, &branch, &password}) {
        appendLength(tx_, field->size());
        tx_.append(*field);
    }
    const bool answered = request(timeoutMs, reply);
    // The request held the password: nothing of it stays in the buffer kept for the next one.
    tx_.fill('\0');
    return answered;
}

bool LineClient::sendRecord(const QByteArray &runId, qint64 number, const QByteArray &line,
                            bool capture, int timeoutMs) {
    lineSent_ = false;
    if (!isOpen() || !greeted_)
        return fail(GatewayTexts::notConnected(), QString());
    // Made of 'F', the capture flag, the run id with its length, the record number in eight
    // digits, then the line with no length of its own, since it runs to the end of the payload.
    const qsizetype size = 2 + headerSize + runId.size() + headerSize + line.size();
    if (size > maxPayload) {
        errorText_ = GatewayTexts::lineTooLongNotSent(line.size());
        errorDetails_.clear();
        return false;
    }
    // Records gather and leave together before the next wait for an answer, or once 64 KiB
    // are due: one packet for many records, where each would cost a system call and a packet.
    appendLength(pending_, size);
    pending_.append('F');
    pending_.append(capture ? '1' : '0');
    appendLength(pending_, runId.size());
    pending_.append(runId);
    appendLength(pending_, number);
    pending_.append(line);
    // Counted as sent once queued, so a failure in the flush below is reported as an answer lost.
    lineSent_ = true;
    return pending_.size() < 65536 || flushRecords(timeoutMs);
}

bool LineClient::flushRecords(int timeoutMs) {
    if (pending_.isEmpty())
        return true;
    const Deadline deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const LineSocket::Status status = socket_.send(pending_.constData(), pending_.size(), deadline);
    // Emptied whatever the send's outcome; on failure the connection is then closed as well.
    pending_.resize(0);
    return status == LineSocket::Status::Ok || failSocket(status, timeoutMs);
}

bool LineClient::receive(int timeoutMs, Reply &reply) {
    lineSent_ = true; // only records already sent are waited for
    return flushRecords(timeoutMs) &&
           receiveReply(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs),
                        timeoutMs, reply);
}

bool LineClient::progress(const QByteArray &runId, int timeoutMs, Reply &reply) {
    return shortRequest('Q', runId, timeoutMs, reply);
}

bool LineClient::registerToken(const QByteArray &token, int timeoutMs, Reply &reply) {
    return shortRequest('T', token, timeoutMs, reply);
}

bool LineClient::resume(const QByteArray &token, int timeoutMs, Reply &reply) {
    return shortRequest('R', token, timeoutMs, reply);
}

bool LineClient::runRecord(char operation, const QList<QByteArray> &fields, int timeoutMs,
                           Reply &reply) {
    lineSent_ = false;
    if (!isOpen() || !greeted_)
        return fail(GatewayTexts::connectionMissing(), QString());
    // The 'D' byte, the operation byte, and each field as eight length digits and its bytes:
    // fields "a" and "bc" give 2 + 9 + 10 = 21.
    qsizetype size = 2;
    for (const QByteArray &field : fields)
        size += headerSize + field.size();
    if (size > maxPayload) {
        // Nothing was sent: the connection stays usable.
        errorText_ = GatewayTexts::requestTooLong();
        errorDetails_.clear();
        return false;
    }
    tx_.resize(0);
    appendLength(tx_, size);
    tx_.append('D');
    tx_.append(operation);
    for (const QByteArray &field : fields) {
        appendLength(tx_, field.size());
        tx_.append(field);
    }
    return request(timeoutMs, reply);
}

// Progress, token registration and resume share this frame shape: a kind byte followed by the text
// as the rest of the payload.
bool LineClient::shortRequest(char kind, const QByteArray &text, int timeoutMs, Reply &reply) {
    lineSent_ = false;
    if (!isOpen() || !greeted_)
        return fail(GatewayTexts::connectionMissing(), QString());
    tx_.resize(0);
    appendLength(tx_, 1 + text.size());
    tx_.append(kind);
    tx_.append(text);
    return request(timeoutMs, reply);
}

bool LineClient::request(int timeoutMs, Reply &reply) {
    const Deadline deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!sendFrame(deadline, timeoutMs))
        return false;
    // Set only after the whole frame left, so a failed send reports nothing sent and a failed
    // receive reports an answer lost.
    lineSent_ = true;
    return receiveReply(deadline, timeoutMs, reply);
}

bool LineClient::sendFrame(Deadline deadline, int timeoutMs) {
    const LineSocket::Status status = socket_.send(tx_.constData(), tx_.size(), deadline);
    return status == LineSocket::Status::Ok || failSocket(status, timeoutMs);
}

LineClient::Frame LineClient::parseReply(const char *data, qsizetype size, qsizetype &frameSize,
                                         Reply &reply) {
    // frameSize stays -1 until a header has been read, which lets receiveReply tell a bad header
    // from a bad field.
    frameSize = -1;
    if (size < headerSize)
        return Frame::Incomplete;
    const qsizetype length = parseLength(data);
    if (length < 0 && looksLikeTlsAlert(data))
        return Frame::TlsAlert;
    // Lengths above four full fields' worth are treated as a bad header rather than waited for.
    if (length < 0 || length > 4 * (maxPayload + headerSize))
        return Frame::BadHeader;
    frameSize = headerSize + length;
    if (size < frameSize)
        return Frame::Incomplete;

    // The payload: four fields, each eight length digits and its bytes.
    const char *at = data + headerSize;
    const char *end = data + frameSize;
    QByteArray *fields[] = {&reply.code, &reply.errorText, &reply.p0, &reply.output};
    for (QByteArray *field : fields) {
        const qsizetype fieldLength = end - at >= headerSize ? parseLength(at) : -1;
        // A field claiming more bytes than remain in the frame stops parsing; fields filled before
        // it keep their new contents.
        if (fieldLength < 0 || fieldLength > end - at - headerSize)
            return Frame::BadFields;
        field->resize(fieldLength);
        std::memcpy(field->data(), at + headerSize, size_t(fieldLength));
        at += headerSize + fieldLength;
    }
    return Frame::Complete;
}

bool LineClient::receiveReply(Deadline deadline, int timeoutMs, Reply &reply) {
    // Reads until a whole frame is buffered; a frame never spans two replies.
    qsizetype frameSize = -1;
    // The answer is never there right after the request: the first read waits for it in the
    // kernel, which spares a poll per line (a system call costs microseconds on some hosts).
    bool waitInKernel = rx_.size() - rxStart_ < headerSize;
    for (;;) {
        const qsizetype buffered = rx_.size() - rxStart_;
        switch (parseReply(rx_.constData() + rxStart_, buffered, frameSize, reply)) {
        case Frame::Complete:
            // Only this frame is consumed; bytes after it, such as the next record's reply, stay
            // buffered for the next call, and the buffer resets once all are taken.
            rxStart_ += frameSize;
            if (rxStart_ == rx_.size()) {
                rx_.resize(0);
                rxStart_ = 0;
            }
            return true;
        case Frame::TlsAlert:
            return failNeedsTls();
        case Frame::BadHeader:
        case Frame::BadFields:
            return fail(GatewayTexts::replyNotUnderstood(peer_),
                        frameSize < 0 ? QStringLiteral("bad frame header")
                                      : QStringLiteral("bad reply field"));
        case Frame::Incomplete:
            break;
        }
        // A fully consumed buffer is reset before reading, so rx_ does not keep growing across
        // replies.
        if (rxStart_ > 0 && rxStart_ == rx_.size()) {
            rx_.resize(0);
            rxStart_ = 0;
        }
        // Reads at least 64 KiB, or the rest of a frame whose header is known: frameSize 200000
        // with 8 bytes buffered asks for 199992.
        const qsizetype want = qMax<qsizetype>(65536, frameSize - buffered);
        const qsizetype oldSize = rx_.size();
        rx_.resize(oldSize + want);
        qsizetype n = 0;
        const LineSocket::Status status =
            socket_.receive(rx_.data() + oldSize, want, n, deadline, waitInKernel, timeoutMs);
        // Only the first read of a reply may wait in the kernel; later reads of the same reply
        // pass false.
        waitInKernel = false;
        // Trimmed back to the bytes actually read, so the unread reserve never counts as data.
        rx_.resize(oldSize + n);
        if (status != LineSocket::Status::Ok) {
            // A plain client before a TLS service: its alert is all that arrives.
            if (rx_.size() - rxStart_ >= 2 && looksLikeTlsAlert(rx_.constData() + rxStart_))
                return failNeedsTls();
            return failSocket(status, timeoutMs);
        }
    }
}
