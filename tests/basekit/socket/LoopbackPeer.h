#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

// Whether the descriptor becomes readable within the time.
inline bool waitReadable(int fd, int milliseconds) {
    // poll also reports a hang-up or an error here, so true can mean that the next read returns 0
    // or fails. A timeout or a failed poll gives false.
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) == 1;
}

// The test's own end of a connection, on plain system calls.
class PeerSocket {
public:
    explicit PeerSocket(int fd = -1) : _fd(fd) {}
    // The source is left with -1, so the descriptor is closed only once.
    PeerSocket(PeerSocket&& other) noexcept : _fd(other._fd) { other._fd = -1; }
    // The descriptor held before moves to other and is closed when that object is destroyed or
    // closed.
    PeerSocket& operator=(PeerSocket&& other) noexcept {
        std::swap(_fd, other._fd);
        return *this;
    }
    ~PeerSocket() { close(); }

    int fd() const { return _fd; }
    void close() {
        if (_fd >= 0) {
            ::close(_fd);
            // Makes a second close, or the destructor after an explicit close, do nothing.
            _fd = -1;
        }
    }
    void sendAll(const std::string& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            // send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL
            // turns a write to a closed connection into an error instead of a SIGPIPE that would
            // end the test process.
            const ssize_t n = ::send(_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                throw std::runtime_error("peer send failed");
            }
            done += static_cast<size_t>(n);
        }
    }
    // Exactly count bytes, waiting at most a few seconds.
    std::string receive(size_t count) const {
        std::string bytes;
        while (bytes.size() < count) {
            // The 5 seconds apply to each wait and start again after every chunk.
            if (!readable(5000)) {
                throw std::runtime_error("peer receive timed out");
            }
            char chunk[4096];
            // Never asks for more than is still missing, so later bytes stay in the socket for the
            // next call.
            const ssize_t n = ::recv(_fd, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
            if (n <= 0) {
                // When the peer has closed, the bytes received so far are returned, which may be
                // fewer than count.
                break;
            }
            bytes.append(chunk, static_cast<size_t>(n));
        }
        return bytes;
    }
    bool readable(int milliseconds) const { return waitReadable(_fd, milliseconds); }

private:
    int _fd;
};

// A TCP socket bound to 127.0.0.1 at a port the system chooses; listening unless asked not to, in which
// case connects to its port are refused while it lives.
class LoopbackListener {
public:
    explicit LoopbackListener(bool listening = true)
        : _socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // The port stays 0, which lets the system choose a free one at bind; getsockname then
        // writes the chosen port back into address. If a step fails, the throw still closes the
        // descriptor, since _socket is already constructed.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(_socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            (listening && ::listen(_socket.fd(), 16) != 0) ||
            ::getsockname(_socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("loopback listener failed");
        }
        _port = ntohs(address.sin_port);
    }

    uint16_t port() const { return _port; }
    int fd() const { return _socket.fd(); }
    sockaddr_in address() const {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(_port);
        return address;
    }
    PeerSocket accept() const {
        // The connection need not be accepted before the client's connect returns, so one thread
        // can connect first and accept afterwards.
        if (!_socket.readable(5000)) {
            throw std::runtime_error("nothing to accept");
        }
        return PeerSocket(::accept4(_socket.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    }

private:
    PeerSocket _socket;
    uint16_t _port = 0;
};
