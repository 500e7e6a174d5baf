/*
 * Tests ICMP echoes, a settable wake event and a watch for address changes. Tests that need
 * adapters of their own build them in a private network namespace and are skipped where none can
 * be made. The watch test goes through its three outcomes in turn: timed out, changed and stopped
 * by the event.
 */
#include "platform/net/AddressChangeWatch.h"
#include "platform/net/IcmpEcho.h"
#include "support/net/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <future>

namespace {

using namespace platform::net;
using Clock = std::chrono::steady_clock;

in_addr address(const char* text) {
    in_addr value{};
    inet_pton(AF_INET, text, &value);
    return value;
}

TEST(IcmpEcho, LoopbackAnswersAndASilentAddressTimesOut) {
    IcmpEcho echo;
    if (!echo.available())
        GTEST_SKIP() << "neither datagram nor raw ICMP sockets are allowed";
    EXPECT_TRUE(echo.echo(address("127.0.0.1"), 255, 5000));
    EXPECT_TRUE(echo.echo(address("127.0.0.1"), 255, 5000)) << "a second echo on the same handle";

    PrivateNetwork network;
    if (!network.available())
        GTEST_SKIP() << "no network namespace of our own";
    // An adapter that leads nowhere, so the echo stays unanswered inside the namespace.
    ASSERT_TRUE(network.addEthernetAdapter("d0", "02:00:00:00:00:01", "10.9.8.7/24"));
    // A socket belongs to the namespace it was created in, so a new echo is needed here.
    IcmpEcho inside;
    const auto began = Clock::now();
    EXPECT_FALSE(inside.echo(address("10.9.8.99"), 255, 300));
    // The lower limit is a little under the 300 ms timeout to allow for timer rounding, yet still
    // rules out an immediate failure.
    EXPECT_GE(Clock::now() - began, std::chrono::milliseconds(250));
}

TEST(WakeEvent, StaysSetOnceSet) {
    WakeEvent event;
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.wait(20));
    event.set();
    // Waiting does not reset the event, so even a zero timeout succeeds now and again afterwards.
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.wait(1000));
    event.set();
    EXPECT_TRUE(event.isSet());
}

TEST(AddressChangeWatch, ReportsAnAddressAddedInTheNamespace) {
    PrivateNetwork network;
    if (!network.available())
        GTEST_SKIP() << "no network namespace of our own";
    ASSERT_TRUE(network.addEthernetAdapter("d0", "02:00:00:00:00:01"));
    // The watch is made after the adapter, so the first wait has no change to report.
    AddressChangeWatch watch;
    ASSERT_TRUE(watch.ok());
    WakeEvent stop;
    EXPECT_EQ(watch.wait(50, stop), AddressChangeWatch::Wait::TimedOut);

    auto waiting = std::async(std::launch::async, [&] { return watch.wait(20000, stop); });
    ASSERT_TRUE(network.ip({"addr", "add", "10.9.8.7/24", "dev", "d0"}));
    EXPECT_EQ(waiting.get(), AddressChangeWatch::Wait::Changed);

    // A notice that came while nobody waited is not lost.
    ASSERT_TRUE(network.ip({"addr", "del", "10.9.8.7/24", "dev", "d0"}));
    EXPECT_EQ(watch.wait(20000, stop), AddressChangeWatch::Wait::Changed);
    // The wait above used up the notice, so this one runs out.
    EXPECT_EQ(watch.wait(50, stop), AddressChangeWatch::Wait::TimedOut);

    // The long timeout means that only the event can end this wait within the 10 seconds allowed.
    auto stopped = std::async(std::launch::async, [&] { return watch.wait(300000, stop); });
    const auto began = Clock::now();
    stop.set();
    EXPECT_EQ(stopped.get(), AddressChangeWatch::Wait::Stopped);
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(10));
}

} // namespace
