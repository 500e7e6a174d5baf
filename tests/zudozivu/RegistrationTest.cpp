/*
 * Runs one registration record through its public calls and checks four things: the returned
 * codes, the text that reached the scripted server, the stored fields and the messages sent to the
 * recording window. The record sees one fixed Ethernet adapter and a fake network, so the expected
 * MAC and private address are constants. A test queues its reply with play() before the call that
 * uses it, then reads server.requests(). State carries over between the calls of one test, and
 * several checks depend on that order.
 */
#include "Registration.h"
#include "FakeAdapters.h"
#include "FakeMonitorServices.h"
#include "Md5Hex.h"
#include "RecordingWindow.h"
#include "ResultCodes.h"
#include "support/TempDir.h"
#include "support/http/ScriptedHttpServer.h"

#include <gtest/gtest.h>

namespace {

using namespace zudozivu;
using namespace std::chrono_literals;

// The record's operations over a fake adapter list and monitor, posting to the scripted server.
class RegistrationTest : public ::testing::Test {
protected:
    Registration::Services services() {
        Registration::Services s;
        s.settings.webServer = server.address();
        s.settings.anonymousPassword = "Custom12345";
        s.logFolder = dir.path();
        s.adapters = [] {
            return std::vector<platform::net::AdapterInfo>{fakeAdapter(
                platform::net::kAdapterTypeEthernet, {0x02, 0x11, 0x22, 0x33, 0x44, 0xAA}, "10.9.8.7")};
        };
        s.monitor = network.services();
        return s;
    }

    // The INFO value of the last registration the server received.
    std::string lastInfo() {
        // Needs at least one received request, since back() on an empty list is undefined. The
        // value runs from the blank line after its part header to the next line break.
        const std::string request = server.requests().back();
        const std::string start = "name=\"INFO\"\r\n\r\n";
        const std::size_t at = request.find(start) + start.size();
        return request.substr(at, request.find("\r\n", at) - at);
    }

    TempDir dir;
    ScriptedHttpServer server;
    FakeNetwork network;
    RecordingWindow recorder;
    // Declared last because services() reads dir, server and network, and members are initialised
    // in declaration order. It is also destroyed first, while those three still exist.
    Registration registration{services()};
};

TEST_F(RegistrationTest, UpdatesWaitThreeHundredSecondsAfterAnyAttempt) {
    ASSERT_EQ(registration.InitDDNSInfo(2, "Product", "1.0", recorder.handle()), kDone);
    ASSERT_EQ(registration.SetDDNSServer("example.com"), kDone);
    server.play(HttpScript::earlyClose());
    EXPECT_EQ(registration.UpdateDDNSInfo(), kConnectionFailed);
    EXPECT_EQ(registration.UpdateDDNSInfo(), kTooSoon) << "a failed attempt also starts the wait";
    // The second call was refused before it connected, so the one request counted is the one the
    // server closed early.
    EXPECT_EQ(server.requests().size(), 1u);

    registration.ClearDDNSInfo();
    server.play(HttpScript::reply("ok\n1"));
    EXPECT_EQ(registration.UpdateDDNSInfo(), kDone) << "sent at once after a clear";
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_NE(server.requests()[1].find("0211223344AA"), std::string::npos) << "the MAC address stays";
}

TEST_F(RegistrationTest, WithoutAUserIdTheAccountLessPasswordIsSent) {
    registration.InitDDNSInfo(2, "Product", "1.0", recorder.handle());
    registration.SetDDNSServer("example.com");
    // "bad word" and "whatever" are both eight characters long; the space is what gets the first
    // one refused, even though no user id is given.
    EXPECT_EQ(registration.RegisterDDNSInfo("cam-01", "", "bad word", 80, 9000), kBadPassword)
        << "a passed password is still tested";
    server.play(HttpScript::reply("done\n0203.0.113.9"));
    EXPECT_EQ(registration.RegisterDDNSInfo("cam-01", nullptr, "whatever", 80, 9000), kDone);
    // The passed "whatever" is not used: the hash is that of the anonymous password from the
    // settings, whose 11 characters are the length given to Md5Hex.
    EXPECT_EQ(lastInfo(), "0211223344AA::cam-01::anonymous::" + Md5Hex("Custom12345", 11) +
                              "::example.com.::10.9.8.7::1.0::2::Product::80::9000::");
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.back().text, "Success!\nIP Address : 203.0.113.9\nMac Address: 0211223344AA");

    server.play(HttpScript::reply("done\n1"));
    EXPECT_EQ(registration.RegisterDDNSInfo("cam-02", "carol", "secret", 1, 2), kDone);
    EXPECT_EQ(lastInfo(), "0211223344AA::cam-02::carol::5EBE2294ECD0E0F08EAB7690D2A6EE69"
                          "::example.com.::10.9.8.7::1.0::2::Product::1::2::");
    // An empty password keeps the stored hash.
    server.play(HttpScript::reply("done\n1"));
    EXPECT_EQ(registration.RegisterDDNSInfo("cam-02", "carol", "", 1, 2), kDone);
    EXPECT_NE(lastInfo().find("::carol::5EBE2294ECD0E0F08EAB7690D2A6EE69::"), std::string::npos);
}

TEST_F(RegistrationTest, InitKeepsTextsUntilNewOnesAndCutsLongOnes) {
    registration.InitDDNSInfo(2, std::string(40, 'p').c_str(), "1.0", 0);
    EXPECT_EQ(registration.info().textOne, std::string(31, 'p'));
    // An empty text and a null one both leave the stored text alone, while the kind is replaced on
    // each call.
    registration.InitDDNSInfo(5, "", nullptr, 0);
    EXPECT_EQ(registration.info().kind, 5);
    EXPECT_EQ(registration.info().textOne, std::string(31, 'p'));
    EXPECT_EQ(registration.info().textTwo, "1.0");

    registration.ClearDDNSInfo();
    EXPECT_EQ(registration.info().kind, 0);
    EXPECT_TRUE(registration.info().textOne.empty() && registration.info().textTwo.empty());
    EXPECT_EQ(registration.info().macAddress, "0211223344AA");
    EXPECT_EQ(registration.info().notifyWindow, 0u);
}

TEST_F(RegistrationTest, ARepeatedInitStopsTheEarlierMonitorAndClearStopsTheLast) {
    ASSERT_EQ(registration.InitDDNSInfo(2, "Product", "1.0", recorder.handle()), kDone);
    // Kept in a local because the second Init puts a new event into the record, and the old one
    // must still be readable afterwards.
    const auto first = registration.info().stopEvent;
    ASSERT_EQ(registration.InitDDNSInfo(2, "Product", "1.0", recorder.handle()), kDone);
    EXPECT_TRUE(first->isSet());
    const auto second = registration.info().stopEvent;
    EXPECT_FALSE(second->isSet());
    // One report for each of the two Inits, both saying reachable.
    EXPECT_EQ(recorder.reachability(), (std::vector<platform::ui::WPARAM>{1, 1}));

    registration.ClearDDNSInfo();
    EXPECT_TRUE(second->isSet());
    // Counted after the clear, so a probe set off by the network change would show as a difference
    // within the 3.5 seconds of pumping.
    const int probes = network.probeCount();
    network.change();
    recorder.pumpFor(3500ms);
    EXPECT_EQ(network.probeCount(), probes) << "no monitor answers after the clear";
}

} // namespace
