/*
 * Speaks the line service's framing over one blocking IPv4 socket to the loopback. Each message is
 * an 8-digit decimal length followed by that many bytes, and a reply payload is itself four such
 * framed fields. connectTo() must come first. greet(), open(), logOn() and execute() each send one
 * frame and then wait for the reply frame, with every read bounded by poll(). A failed step gives
 * false or an empty list.
 */
#include "tests/support/RawLineClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

RawLineClient::~RawLineClient() {
    close();
}

bool RawLineClient::connectTo(quint16 port, int timeoutMs) {
    // A reused client drops its earlier socket before making a new one.
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Splits milliseconds into seconds and microseconds: 5000 gives {5, 0} and 1500 gives {1,
    // 500000}. Only sends are bounded this way; reads are bounded by poll().
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (!m_source.isEmpty()) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        // inet_pton returns 1 only for a valid dotted address. If that check or the bind fails,
        // the socket is closed.
        if (::inet_pton(AF_INET, m_source.constData(), &from.sin_addr) != 1 ||
            ::bind(m_fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) {
            close();
            return false;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close();
        return false;
    }
    return true;
}

bool RawLineClient::greet(quint16 port, char persona, const QByteArray &nameSpace) {
    // With the default arguments the greeting frame is 00000011KWP1CKORVEX.
    if (!connectTo(port) || !sendFrame("KWP1" + QByteArray(1, persona) + nameSpace))
        return false;
    const QList<QByteArray> reply = readReply();
    return !reply.isEmpty() && reply[0] == "0";
}

bool RawLineClient::open(quint16 port, char persona, const QByteArray &nameSpace) {
    if (!greet(port, persona, nameSpace))
        return false;
    const QList<QByteArray> reply = logOn("1", "0", "demo");
    // The reply must have exactly four fields with code 0. The field checked for the DEMO` prefix
    // is the fourth for persona M and the third otherwise.
    return reply.size() == 4 && reply[0] == "0" &&
           reply[persona == 'M' ? 3 : 2].startsWith("DEMO`");
}

QByteArray RawLineClient::logonRequest(const QByteArray &company, const QByteArray &branch,
                                       const QByteArray &password) {
    // Each value is framed on its own after the L, so company 1 becomes 000000011, and an empty
    // value still takes eight zero digits.
    return "L" + frame(company) + frame(branch) + frame(password);
}

QList<QByteArray> RawLineClient::logOn(const QByteArray &company, const QByteArray &branch,
                                       const QByteArray &password) {
    if (!sendFrame(logonRequest(company, branch, password)))
        return {};
    return readReply();
}

void RawLineClient::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // -1 marks the client closed, so close() can be called any number of times.
    m_fd = -1;
}

bool RawLineClient::sendRaw(const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool RawLineClient::sendFrame(const QByteArray &payload) {
    return sendRaw(frame(payload));
}

bool RawLineClient::readExactly(char *data, qsizetype size, int timeoutMs) {
    qsizetype done = 0;
    while (done < size) {
        pollfd p{m_fd, POLLIN, 0};
        // Each chunk gets the full timeout, so a frame that arrives slowly can take longer than
        // timeoutMs in total. A poll time-out, an error, or recv returning 0 (end of file) ends
        // the read with false.
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::recv(m_fd, data + done, size_t(size - done), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool RawLineClient::readFrame(QByteArray &payload, int timeoutMs) {
    if (m_fd < 0)
        return false;
    char digits[8];
    if (!readExactly(digits, 8, timeoutMs))
        return false;
    bool ok = false;
    // The header must be eight bytes that parse as a non-negative number; anything else is treated
    // like a broken connection.
    const qsizetype size = QByteArray(digits, 8).toLongLong(&ok);
    if (!ok || size < 0)
        return false;
    payload.resize(size);
    return readExactly(payload.data(), size, timeoutMs);
}

QList<QByteArray> RawLineClient::readReply(int timeoutMs) {
    QByteArray payload;
    if (!readFrame(payload, timeoutMs))
        return {};
    return splitReply(payload);
}

QList<QByteArray> RawLineClient::execute(const QByteArray &line, bool capture) {
    if (!sendFrame(QByteArray(capture ? "X1" : "X0") + line))
        return {};
    return readReply();
}

bool RawLineClient::closedByServer(int timeoutMs) {
    char byte;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    // True only for end of file. Arriving data (one byte of it is consumed), an error or the
    // time-out all give false.
    return ::recv(m_fd, &byte, 1, 0) == 0;
}

QByteArray RawLineClient::frame(const QByteArray &payload) {
    return QByteArray::number(payload.size()).rightJustified(8, '0') + payload;
}

QList<QByteArray> RawLineClient::splitReply(const QByteArray &payload) {
    QList<QByteArray> fields;
    qsizetype at = 0;
    // The fields must follow each other back to back, use up the payload exactly and number four.
    // For example, "000000010" "00000000" "00000001x" "00000000" splits into "0", "", "x", "". Any
    // of these gives an empty list: a field running past the end, leftover bytes shorter than a
    // header, or another field count.
    while (at + 8 <= payload.size()) {
        bool ok = false;
        const qsizetype size = payload.mid(at, 8).toLongLong(&ok);
        if (!ok || at + 8 + size > payload.size())
            return {};
        fields.append(payload.mid(at + 8, size));
        at += 8 + size;
    }
    if (at != payload.size() || fields.size() != 4)
        return {};
    return fields;
}
