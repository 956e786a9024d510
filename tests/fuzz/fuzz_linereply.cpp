// The line client's reply parser on whatever a server (or someone in its place) sends back.
#include "gateway/LineClient.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *bytes = reinterpret_cast<const char *>(data);
    qsizetype at = 0;
    LineClient::Reply reply;
    // Frame after frame, as they would arrive on one connection.
    for (;;) {
        qsizetype frameSize = -1;
        const qsizetype left = qsizetype(size) - at;
        if (LineClient::parseReply(bytes + at, left, frameSize, reply) !=
            LineClient::Frame::Complete)
            return 0;
        if (frameSize <= 0 || frameSize > left ||
            reply.code.size() + reply.errorText.size() + reply.p0.size() + reply.output.size() +
                    40 >
                frameSize)
            std::abort();
        at += frameSize;
    }
}
