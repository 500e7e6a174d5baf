#include "platform/net/ConnectCheck.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A TCP socket bound to a free port of 127.0.0.1, listening or not.
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening) : _fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        socklen_t length = sizeof(address);
        getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        if (listening) {
            EXPECT_EQ(listen(_fd, 4), 0);
        }
    }
    ~LoopbackPort() { close(_fd); }
    uint16_t port() const { return _port; }

private:
    int _fd;
    uint16_t _port = 0;
};

TEST(ConnectCheckTest, OnlyAListeningPortAnswers) {
    const LoopbackPort open(true);
    // Bound but not listening: the connect is refused.
    const LoopbackPort closed(false);
    const struct {
        const char* host;
        uint16_t port;
        bool answers;
    } cases[] = {{"127.0.0.1", open.port(), true},
                 {"localhost", open.port(), true},
                 {"127.0.0.1", closed.port(), false},
                 {"", open.port(), false},
                 {"127.0.0.1", 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(platform::net::canConnect(c.host, c.port), c.answers) << c.host << ":" << c.port;
    }
}

} // namespace
