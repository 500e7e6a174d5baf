/*
 * Reads a whole reply from a socket within a time limit, without ever blocking for long. readReply
 * loops over receiveOrWait, which either takes waiting bytes or sleeps in poll(), and asks the
 * caller's rule after each arrival whether the text is complete. httpReplyComplete is such a rule
 * for HTTP; it judges the text from its start each time and keeps no state between calls.
 */
#include "protocol/ddns/ReplyReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <strings.h>

#include "basekit/socket/SocketApiWrapper.h"
#include "basekit/socket/SocketChannel.h"
#include "basekit/socket/SocketException.h"
#include "platform/sys/SocketError.h"
#include "platform/sys/TickClock.h"
#include "protocol/ddns/DdnsException.h"
#include "protocol/ddns/DdnsText.h"

namespace {

constexpr int32_t RECEIVE_SIZE = 4096;

// The value of a header (the text after its colon), or npos when the headers do not hold it.
std::size_t headerValue(const std::string& reply, std::size_t headersEnd, const char* name) {
    // The leading line break ties the match to the start of a line, so a name inside another
    // header's value is not taken.
    const std::string key = std::string("\r\n") + name + ":";
    for (std::size_t at = reply.find("\r\n"); at != std::string::npos && at < headersEnd;
         at = reply.find("\r\n", at + 2)) {
        if (strncasecmp(reply.c_str() + at, key.c_str(), key.size()) == 0) {
            return at + key.size();
        }
    }
    return std::string::npos;
}

// Walks from size line to size line. For "4\r\nWiki\r\n0\r\n\r\n" the first chunk moves the
// position to 1 + 2 + 4 + 2 = 9, where the size 0 is found, and the empty line after it ends the
// body.
bool chunksComplete(const std::string& reply, std::size_t at) {
    for (;;) {
        const std::size_t lineEnd = reply.find("\r\n", at);
        if (lineEnd == std::string::npos) {
            return false;
        }
        char* end = nullptr;
        const unsigned long size = std::strtoul(reply.c_str() + at, &end, 16);
        if (end == reply.c_str() + at) {
            return true; // not a chunk line: nothing more can make sense of it
        }
        if (size == 0) {
            // Trailer lines follow the last chunk, up to an empty line.
            for (std::size_t line = lineEnd + 2;;) {
                const std::size_t next = reply.find("\r\n", line);
                if (next == std::string::npos) {
                    return false;
                }
                if (next == line) {
                    return true;
                }
                line = next + 2;
            }
        }
        at = lineEnd + 2 + size + 2;
        // The chunk's data or its closing line break has not arrived in full yet.
        if (at > reply.size()) {
            return false;
        }
    }
}

} // namespace

bool httpReplyComplete(const std::string& reply) {
    const std::size_t headersEnd = reply.find("\r\n\r\n");
    if (headersEnd == std::string::npos) {
        return false;
    }
    const std::size_t bodyStart = headersEnd + 4;
    const std::size_t length = headerValue(reply, headersEnd, "content-length");
    if (length != std::string::npos) {
        // With headers ending at 40 the body starts at 44, so a length of 5 is complete at 49
        // bytes. strtoul skips the space after the colon.
        return reply.size() - bodyStart >= std::strtoul(reply.c_str() + length, nullptr, 10);
    }
    const std::size_t encoding = headerValue(reply, headersEnd, "transfer-encoding");
    if (encoding != std::string::npos) {
        const std::string value = reply.substr(encoding, reply.find("\r\n", encoding) - encoding);
        if (strcasestr(value.c_str(), "chunked") != nullptr) {
            return chunksComplete(reply, bodyStart);
        }
    }
    // No announced end: readReply then goes on until the peer closes, falls quiet or the limit
    // passes.
    return false;
}

int32_t receiveOrWait(SocketHandle socket, void* buffer, int32_t size, uint32_t wait) {
    try {
        return SocketApiWrapper::recv(socket, buffer, size);
    } catch (const SocketException& error) {
        // Only "nothing waiting" leads on to the poll; other socket errors go to the caller.
        if (error.getCode() != platform::sys::WSAEWOULDBLOCK) {
            throw;
        }
    }
    pollfd entry{socket, POLLIN, 0};
    // A signal that interrupts the wait is no failure: the caller gets -1 and works out the
    // remaining time anew.
    if (::poll(&entry, 1, static_cast<int>(wait)) < 0 && errno != EINTR) {
        throw SocketException(EXCEPTION_SITE(SocketException), platform::sys::lastSocketError(), nullptr);
    }
    return -1;
}

std::string readReply(SocketChannel& channel, const ReplyRules& rules) {
    const SocketHandle socket = channel.getSocket();
    // The socket is not switched back here, so it stays non-blocking after the return.
    SocketApiWrapper::configureBlocking(socket, false);
    const uint32_t start = platform::sys::getTickCount();
    uint32_t lastArrival = start;
    std::string reply;
    char buffer[RECEIVE_SIZE];
    for (;;) {
        const uint32_t elapsed = elapsedMilliseconds(start);
        if (elapsed >= rules.limit) {
            THROW_DDNS(DdnsException::NETWORK_FAILURE);
        }
        // With a limit of 5000 and 4950 elapsed the wait is 50; with 1000 elapsed it is the slice
        // of 100.
        uint32_t wait = std::min(rules.limit - elapsed, POLL_SLICE);
        // Quiet time counts only once some text is there, so a slow first byte may use the whole
        // limit.
        if (rules.quietEnd != 0 && !reply.empty()) {
            const uint32_t quiet = elapsedMilliseconds(lastArrival);
            if (quiet >= rules.quietEnd) {
                return reply;
            }
            wait = std::min(wait, rules.quietEnd - quiet);
        }
        const int32_t received = receiveOrWait(socket, buffer, RECEIVE_SIZE, wait);
        // The peer closed: the text so far is returned, even if it is empty or cut short, and the
        // caller has to judge it.
        if (received == 0) {
            return reply;
        }
        if (received > 0) {
            reply.append(buffer, static_cast<std::size_t>(received));
            lastArrival = platform::sys::getTickCount();
            if (reply.size() >= MAX_REPLY_LENGTH || (rules.complete && rules.complete(reply))) {
                return reply;
            }
        }
    }
}
