/*
 * Carries one HTTP exchange over a blocking TCP socket: open, then send, then receive, with the
 * descriptor closed by the destructor. Each step returns a code and, when a system call fails,
 * leaves its error number for the caller. Connecting uses non-blocking mode to bound the wait,
 * while sending and receiving rely on socket timeouts. Receiving parses the headers gathered so
 * far to learn where the reply ends.
 */
#include "HttpConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zudozivu {

namespace {

constexpr int kConnectTimeoutMs = 10000;
constexpr int kTransferTimeoutSeconds = 30;
constexpr std::size_t kMaxReply = 64 * 1024;

// The body length that the reply's headers announce, when they are complete and name one.
bool expectedLength(const std::string& reply, std::size_t& total) {
    const std::size_t end = reply.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    const std::string name = "\r\ncontent-length:";
    // The search starts at the end of the status line and matches the line break together with the
    // name, so the name counts only at the start of a header line. The bound keeps body text out
    // of the search.
    for (std::size_t at = reply.find("\r\n"); at != std::string::npos && at < end;
         at = reply.find("\r\n", at + 2)) {
        if (strncasecmp(reply.c_str() + at, name.c_str(), name.size()) == 0) {
            // The total counts from the start of the reply: with the blank line found at 120 and a
            // length of 50, it is 120 + 4 + 50 = 174.
            total = end + 4 + std::strtoul(reply.c_str() + at + name.size(), nullptr, 10);
            return true;
        }
    }
    return false;
}

} // namespace

HttpConnection::~HttpConnection() {
    if (_fd >= 0)
        close(_fd);
}

HttpConnection::Step HttpConnection::open(const std::string& host, uint16_t port) {
    _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_fd < 0) {
        _error = static_cast<unsigned>(errno);
        return Step::SocketFailed;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (lookup != 0 || found == nullptr) {
        // This is the lookup's own result code, not an errno value.
        _error = static_cast<unsigned>(lookup);
        return Step::NotResolved;
    }
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(port);

    const int flags = fcntl(_fd, F_GETFL);
    // In non-blocking mode connect returns at once with EINPROGRESS, and poll then sets the limit
    // on the wait.
    fcntl(_fd, F_SETFL, flags | O_NONBLOCK);
    int result = connect(_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result != 0 && errno == EINPROGRESS) {
        pollfd entry{_fd, POLLOUT, 0};
        int ready;
        while ((ready = poll(&entry, 1, kConnectTimeoutMs)) < 0 && errno == EINTR) {
        }
        int error = ready == 0 ? ETIMEDOUT : errno;
        socklen_t length = sizeof error;
        // A writable socket means only that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        if (ready > 0)
            getsockopt(_fd, SOL_SOCKET, SO_ERROR, &error, &length);
        result = error == 0 ? 0 : -1;
        // Puts the outcome where an immediate connect failure leaves it, so the check below serves
        // both paths.
        errno = error;
    }
    if (result != 0) {
        _error = static_cast<unsigned>(errno);
        return Step::ConnectFailed;
    }
    // Back to blocking mode, which the two timeouts below need in order to take effect.
    fcntl(_fd, F_SETFL, flags);
    const timeval timeout{kTransferTimeoutSeconds, 0};
    setsockopt(_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return Step::Done;
}

bool HttpConnection::sendAll(const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        // One call may take only part of the bytes, so the loop goes on from the count sent.
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
        // host process.
        const ssize_t count = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            _error = static_cast<unsigned>(errno);
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

HttpConnection::Step HttpConnection::send(const std::string& header, const std::string& body) {
    return sendAll(header) && sendAll(body) ? Step::Done : Step::SendFailed;
}

HttpConnection::Step HttpConnection::receive(std::string& reply) {
    reply.clear();
    char buffer[4096];
    std::size_t total = 0;
    while (reply.size() < kMaxReply && !(expectedLength(reply, total) && reply.size() >= total)) {
        // The request size shrinks near the limit, so the reply cannot grow past kMaxReply.
        const ssize_t count = recv(_fd, buffer, std::min(sizeof buffer, kMaxReply - reply.size()), 0);
        if (count < 0 && errno == EINTR)
            continue;
        // A close or an error ends the reading but keeps what has arrived; only an empty reply is
        // reported as NoReply.
        if (count <= 0) {
            if (count < 0)
                _error = static_cast<unsigned>(errno);
            break;
        }
        reply.append(buffer, static_cast<std::size_t>(count));
    }
    // Drops bytes that came after the announced end.
    if (expectedLength(reply, total) && reply.size() > total)
        reply.resize(total);
    return reply.empty() ? Step::NoReply : Step::Done;
}

} // namespace zudozivu
