// Which closed live sessions make their site lost, and the pace of the attempts that follow.
#include <gtest/gtest.h>

#include "zirovezo/LiveReconnection.h"

namespace {

constexpr uint32_t kPause = LiveReconnection::kPause;

TEST(LiveReconnectionTest, OnlyASiteThatLoggedInAndWasNotClosedByTheHostIsLost) {
    struct Case {
        const char* what;
        bool again;
        bool loggedIn;
        bool closing;
        bool lost;
    };
    const Case cases[] = {
        {"first connection that never logged in", false, false, false, false},
        {"first connection that logged in", false, true, false, true},
        {"attempt for a lost site that failed", true, false, false, true},
        {"attempt for a lost site that logged in", true, true, false, true},
        {"logged in, closed by the host", false, true, true, false},
        {"attempt closed by the host", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveReconnection reconnection;
        reconnection.opened(7, 1000, c.again);
        if (c.loggedIn) {
            reconnection.loggedIn(7);
        }
        if (c.closing) {
            reconnection.closing(7);
        }
        const LiveReconnection::Closed closed = reconnection.closed(7);
        EXPECT_EQ(closed.loggedIn, c.loggedIn);
        EXPECT_EQ(closed.lost, c.lost);
        EXPECT_EQ(closed.requested, c.closing);
        EXPECT_EQ(closed.due, 1000 + kPause) << "the next attempt follows the last one's start";
        // Forgotten once closed: a second close, like a handle never opened, is no lost site.
        EXPECT_FALSE(reconnection.closed(7).lost);
    }
}

TEST(LiveReconnectionTest, WaitingSitesComeDueInTurnAcrossTheTickWrap) {
    LiveReconnection reconnection;
    const uint32_t now = 0xFFFFFF00u; // 256 ms before the counter wraps
    reconnection.wait(3, now + kPause);
    reconnection.wait(5, now + 100);
    reconnection.wait(9, now - 10); // already due
    EXPECT_EQ(reconnection.nextDue(now), 0u);
    EXPECT_EQ(reconnection.takeDue(now), std::vector<int32_t>{9});
    EXPECT_EQ(reconnection.nextDue(now), 100u);
    EXPECT_TRUE(reconnection.takeDue(now + 99).empty());
    EXPECT_EQ(reconnection.takeDue(now + 100), std::vector<int32_t>{5});
    // Past the wrap the remaining site is still later, then due.
    EXPECT_EQ(reconnection.nextDue(now + 300), kPause - 300);
    EXPECT_TRUE(reconnection.takeDue(now + 300).empty());
    EXPECT_EQ(reconnection.takeDue(now + kPause), std::vector<int32_t>{3});
    EXPECT_FALSE(reconnection.nextDue(now + kPause).has_value());
    // Due sites wait until their attempts begin, each once.
    EXPECT_EQ(reconnection.waiting(), (std::vector<int32_t>{3, 5, 9}));
    EXPECT_TRUE(reconnection.attempt(5));
    EXPECT_FALSE(reconnection.attempt(5));
    EXPECT_EQ(reconnection.waiting(), (std::vector<int32_t>{3, 9}));
}

TEST(LiveReconnectionTest, ADroppedSiteBeginsNoAttempt) {
    LiveReconnection reconnection;
    reconnection.wait(4, 50);
    EXPECT_FALSE(reconnection.attempt(4)) << "not due yet";
    reconnection.wait(4, 80);
    EXPECT_EQ(reconnection.waiting(), std::vector<int32_t>{4}) << "a site waits once";
    EXPECT_TRUE(reconnection.drop(4));
    EXPECT_FALSE(reconnection.drop(4));
    EXPECT_TRUE(reconnection.takeDue(100).empty());
    // Dropped once due, before its attempt begins.
    reconnection.wait(6, 50);
    EXPECT_EQ(reconnection.takeDue(100), std::vector<int32_t>{6});
    EXPECT_TRUE(reconnection.drop(6));
    EXPECT_FALSE(reconnection.attempt(6));
}

} // namespace
