#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "basekit/socket/SocketApiWrapper.h"

class SocketChannel;

// A wait for more bytes never sleeps longer than this, so that the tick clock is looked at again.
constexpr uint32_t POLL_SLICE = 100;

// One receive on a non-blocking socket: the count (0 when the peer closed); -1 when nothing was waiting,
// after a poll() of at most `wait` milliseconds for bytes to come. A socket failure throws SocketException.
int32_t receiveOrWait(SocketHandle socket, void* buffer, int32_t size, uint32_t wait);

// How a reply is read: the time limit, when the text is complete, and (when not 0) how long the peer may
// stay quiet after some text before the reply counts as complete.
struct ReplyRules {
    uint32_t limit = 0;
    std::function<bool(const std::string&)> complete;
    uint32_t quietEnd = 0;
};

// A reply holds at most this many bytes; reading stops there.
constexpr std::size_t MAX_REPLY_LENGTH = 64 * 1024;

// Reads a reply on the channel's socket, switched to non-blocking: until the peer closes, the text is
// complete or the peer stays quiet, waiting with poll() on the time left. The limit passing first raises
// DdnsException code 1; a socket failure leaves as SocketException.
std::string readReply(SocketChannel& channel, const ReplyRules& rules);

// Whether an HTTP reply has arrived whole: its headers and the body that Content-Length announces, or the
// last of its chunks. A reply with neither ends when the server closes.
bool httpReplyComplete(const std::string& reply);
