/*
 * Answers whether a host accepts TCP connections by resolving its name and trying the addresses
 * found, one after the other, until one opens. One deadline is shared by the whole call, so a slow
 * address leaves less time for those after it. The address list and each socket have owners that
 * release them on every return path.
 */
#include "platform/net/ConnectCheck.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "platform/net/PollDeadline.h"

namespace platform::net {

namespace {

struct AddressListFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0)
            close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

// Connects without blocking: an immediate success or failure is answered at once, while
// EINPROGRESS leads to a poll for writability that the deadline bounds.
bool connectsWithin(const addrinfo& address, const PollDeadline& deadline) {
    const Descriptor socket(
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
    if (socket.get() < 0) {
        return false;
    }
    if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    pollfd entry{socket.get(), POLLOUT, 0};
    int ready = 0;
    do {
        ready = poll(&entry, 1, deadline.remaining());
    } while (ready < 0 && errno == EINTR);
    // Zero means that the time ran out, a negative value that poll itself failed.
    if (ready <= 0) {
        return false;
    }
    // A refused connect shows as writable too: its error tells.
    int error = 0;
    socklen_t length = sizeof(error);
    return getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

} // namespace

bool canConnect(const std::string& host, uint16_t port, int timeoutMilliseconds) {
    if (host.empty() || port == 0) {
        return false;
    }
    // The clock starts before the name lookup: of 2000 ms, a lookup of 500 ms leaves 1500 ms for
    // the connects.
    const PollDeadline deadline(timeoutMilliseconds);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is passed as a decimal number, so no service name is looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    const std::unique_ptr<addrinfo, AddressListFree> list(found);
    for (const addrinfo* address = list.get(); address; address = address->ai_next) {
        if (deadline.remaining() <= 0) {
            return false;
        }
        if (connectsWithin(*address, deadline)) {
            return true;
        }
    }
    return false;
}

} // namespace platform::net
