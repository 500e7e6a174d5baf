/*
 * Checks that a connection test succeeds just for a loopback port with a listener, by address or
 * by name, and fails for a bound port, an empty host and port 0.
 */
#include "platform/net/ConnectCheck.h"

#include <gtest/gtest.h>

#include "support/net/LoopbackPort.h"

namespace {

TEST(ConnectCheckTest, OnlyAListeningPortAnswers) {
    LoopbackPort open;
    open.open();
    // Bound but not listening: the connect is refused.
    const LoopbackPort closed;
    // The closed port stays bound throughout, so no other process can start listening on it.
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
