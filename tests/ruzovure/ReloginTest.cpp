/*
 * Exercises automatic re-login against two simulated servers: failing back to a preferred server,
 * retrying while servers are down or refuse, and dropping a refresh that a lost connection has
 * made stale. The host records its messages in order, and the tests pass a start index to WaitFor
 * so that an earlier message of the same type is not taken for the new one. Thread names show
 * whether a message came from the caller or from the worker.
 */
#include "ImsHost.h"
#include "support/ims/ImsSimulator.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kWorker = "ReconnectThread";

// A host with short refresh and retry periods.
class ReloginTest : public ::testing::Test {
protected:
    // Property 7 is the refresh period and 8 the retry period, both in milliseconds. They must be
    // set before the login that starts the worker.
    ReloginTest() {
        host.Set(7, "300");
        host.Set(8, "200");
        host.Set(1, "1000");
    }

    // The host is declared last and so destroyed first, closing its handle while both simulators
    // still exist.
    ims::ImsSimulator first;
    ims::ImsSimulator second;
    ImsHost host;
};

TEST_F(ReloginTest, FailsBackToTheFirstServerAndStaysArmed) {
    // The port is read before the stop, because the server later returns on the same one.
    const int firstPort = first.port();
    first.stop();
    second.setServers({{1, 4, u"127.0.0.1", firstPort, false}, {2, 3, u"127.0.0.1", firstPort, true}});
    const IMSServer list[] = {ImsHost::Server(firstPort), ImsHost::Server(second.port())};
    ASSERT_EQ(200, IMSLoginWith(host.handle, list, 2, u"u", u"p", 1));
    ASSERT_EQ(1u, host.messages.Count());
    EXPECT_EQ(ServerText(second.port()), host.messages.All()[0].text);
    EXPECT_EQ(std::this_thread::get_id(), host.messages.All()[0].thread);

    // Not alive, or not an integration server: no switch.
    ASSERT_TRUE(second.waitFor([&] { return second.count("GetServers") >= 3; }));
    EXPECT_EQ(1u, host.messages.Count());

    first.start();
    second.setServers({{1, 4, u"127.0.0.1", firstPort, true}});
    ASSERT_TRUE(host.WaitFor(1, IMS_MESSAGE_LOGGED_IN, ServerText(firstPort)));
    const auto messages = host.messages.All();
    ASSERT_EQ(3u, messages.size());
    EXPECT_EQ(IMS_MESSAGE_CONNECTION_LOST, messages[1].type);
    EXPECT_EQ(IMS_REASON_LOGOFF, messages[1].value);
    EXPECT_EQ(kWorker, messages[1].threadName);
    EXPECT_EQ(kWorker, messages[2].threadName);
    // Exactly one re-login went to the target.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(1, first.count("Login"));
    EXPECT_EQ(3u, host.messages.Count());
    IMSServer current{};
    EXPECT_EQ(1, IMSGetCurrentServer(host.handle, &current));
    EXPECT_EQ(firstPort, current.port);

    // Still armed: a later loss is followed by a re-login.
    ASSERT_TRUE(first.waitFor([&] { return first.connections() == 1; }));
    first.stop();
    ASSERT_TRUE(host.WaitFor(3, IMS_MESSAGE_CONNECTION_LOST));
    ASSERT_TRUE(host.WaitFor(4, IMS_MESSAGE_LOGGED_IN, ServerText(second.port())));
}

TEST_F(ReloginTest, RetriesWhileEveryServerIsDown) {
    const int firstPort = first.port();
    const int secondPort = second.port();
    first.stop();
    second.stop();
    const IMSServer list[] = {ImsHost::Server(firstPort), ImsHost::Server(secondPort)};
    // With 0 as the last argument the call returns 200 although no server is up, and the login
    // message comes later from the worker.
    ASSERT_EQ(200, IMSLoginWith(host.handle, list, 2, u"u", u"p", 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(0u, host.messages.Count());
    second.start();
    ASSERT_TRUE(host.WaitFor(0, IMS_MESSAGE_LOGGED_IN, ServerText(secondPort)));
    EXPECT_EQ(kWorker, host.messages.All()[0].threadName);
    first.start();
    second.setServers({{1, 4, u"127.0.0.1", firstPort, true}});
    // Searching from 0 is sound here: the first server was down until now, so no earlier message
    // can carry its address.
    ASSERT_TRUE(host.WaitFor(0, IMS_MESSAGE_LOGGED_IN, ServerText(firstPort)));
}

TEST_F(ReloginTest, RetriesARefusedLoginAtTheRetryPeriod) {
    first.setStatus("Login", 405);
    const IMSServer list[] = {ImsHost::Server(first.port()), ImsHost::Server(second.port())};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(200, IMSLoginWith(host.handle, list, 2, u"u", u"p", 0));
    ASSERT_TRUE(first.waitFor([&] { return first.count("Login") >= 4; }));
    // At least three retry periods between the first attempt and the fourth.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
    EXPECT_EQ(0, second.count("Login")); // a refusal ends the pass
    EXPECT_EQ(0u, host.messages.Count());
    first.setStatus("Login", 200);
    ASSERT_TRUE(host.WaitFor(0, IMS_MESSAGE_LOGGED_IN, ServerText(first.port())));
    IMSLogoff(host.handle);
    const int logins = first.count("Login");
    // Longer than two retry periods, so a worker still armed after the logoff would have logged in
    // again.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(logins, first.count("Login"));
}

TEST_F(ReloginTest, ALossDropsTheQueuedRefresh) {
    host.Set(7, "2000");
    const int firstPort = first.port();
    first.stop();
    const IMSServer list[] = {ImsHost::Server(firstPort), ImsHost::Server(second.port())};
    ASSERT_EQ(200, IMSLoginWith(host.handle, list, 2, u"u", u"p", 1));
    // Puts the loss about halfway through the 2000 ms refresh period, which keeps the stale
    // refresh and the new one well apart.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(second.waitFor([&] { return second.connections() == 1; }));
    second.stop();
    ASSERT_TRUE(host.WaitFor(0, IMS_MESSAGE_CONNECTION_LOST));
    second.start();
    // Index 0 is the first login and 1 the loss, so the re-login is looked for from 2.
    ASSERT_TRUE(host.WaitFor(2, IMS_MESSAGE_LOGGED_IN));
    const auto relogged = std::chrono::steady_clock::now();
    // The refresh queued by the first login would have come about 1000 ms from now; only the one
    // queued by the re-login comes, 2000 ms after it.
    ASSERT_TRUE(second.waitFor([&] { return second.count("GetServers") >= 1; }, std::chrono::seconds(30)));
    // The limit of 1500 ms lies midway between the stale refresh at about 1000 ms and the proper
    // one at 2000 ms, leaving room for timing drift on both sides.
    EXPECT_GE(std::chrono::steady_clock::now() - relogged, std::chrono::milliseconds(1500));
}

} // namespace
