/*
 * Reserves a loopback port by binding to port 0 and reading back the number, then on request
 * listens on it and counts the connections that arrive.
 */
#include "support/net/LoopbackPort.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackPort::LoopbackPort() : _fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
}

LoopbackPort::~LoopbackPort() {
    close(_fd);
}

void LoopbackPort::open() {
    EXPECT_EQ(listen(_fd, 64), 0);
}

size_t LoopbackPort::connections() {
    // A zero timeout makes poll return at once, so accept4 is called only when a connection waits
    // and the count does not block. The total is kept between calls.
    pollfd waiting{_fd, POLLIN, 0};
    while (poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN) != 0) {
        const int taken = accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (taken < 0) {
            break;
        }
        close(taken);
        ++_connections;
    }
    return _connections;
}
