/*
 * Drives the exported functions end to end against a simulated server on the loopback address. The
 * host object collects the messages given to the handler and the simulator collects the requests
 * it received, so a call can be checked from both sides. Results are numbers: 200 for success, a
 * status of the server passed on as it is, or 601 to 603 where the library itself finds the
 * failure. A login must come before any request that is to reach the server, and IMSClose ends the
 * threads behind a handle.
 */
#include "ImsHost.h"
#include "support/ProcessThreads.h"
#include "support/ims/ImsSimulator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace std::string_literals;

size_t ThreadCount() {
    // A sanitizer may start a helper thread of its own with the first thread of the process.
    std::thread([] {}).join();
    return threadsOfProcess();
}

TEST(ExportsTest, CreateThenCloseLeavesNoThread) {
    const size_t before = ThreadCount();
    IMS_HANDLE handle = IMSCreate();
    ASSERT_NE(nullptr, handle);
    // The handle is passed by address so that the call can set it to null, which makes closing it
    // twice harmless.
    IMSClose(&handle);
    EXPECT_EQ(nullptr, handle);
    EXPECT_TRUE(threadsFallTo(before)) << ThreadCount() << " threads, " << before << " before";
    IMSClose(&handle); // no handle: nothing happens
    IMSClose(nullptr);
}

TEST(ExportsTest, CloseAfterALossLeavesNoThread) {
    const size_t before = ThreadCount();
    {
        // The inner block destroys the simulator and the host before the final count, so threads
        // of theirs are not taken for ones left behind by the library.
        ims::ImsSimulator server;
        ImsHost host;
        host.Set(8, "100");
        const IMSServer list[] = {ImsHost::Server(server.port())};
        ASSERT_EQ(200, IMSLoginWith(host.handle, list, 1, u"u", u"p", 1));
        ASSERT_TRUE(server.waitFor([&] { return server.connections() == 1; }));
        // The receive thread ends the connection itself; re-logins then fail at the retry period.
        server.stop();
        ASSERT_TRUE(host.WaitFor(0, IMS_MESSAGE_CONNECTION_LOST));
        // The pause lets some retries take place, so the close has to end a connection loop that
        // is already at work.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        IMSClose(&host.handle);
    }
    EXPECT_TRUE(threadsFallTo(before)) << ThreadCount() << " threads, " << before << " before";
}

TEST(ExportsTest, WithoutAConnection) {
    ImsHost host;
    EXPECT_EQ(nullptr, IMSGetIPDevices(host.handle));
    // The address is filled in beforehand so that the check can tell a cleared field from one that
    // was left alone.
    IMSServer server = ImsHost::Server(77, "1.2.3.4");
    EXPECT_EQ(0, IMSGetCurrentServer(host.handle, &server));
    EXPECT_EQ(u"", std::u16string(server.address));
    EXPECT_EQ(0, IMSIsAlive(host.handle));
    // Without a connection the count is -1, while a request that was sent and failed gives -2. A
    // caller can thus tell both from an empty list, which is 0.
    EXPECT_EQ(-1, IMSGetIPDeviceCount(host.handle));
    IMSIPDevice device{};
    EXPECT_EQ(602, IMSGetIPDevice(host.handle, u"10.0.0.1", &device));
    EXPECT_EQ(603, IMSReportEvent(host.handle, 1, u"DeviceLiveStarted", u"", 0));
    EXPECT_EQ(603, IMSReportEventByAddress(host.handle, u"10.0.0.1", u"DeviceLiveStarted", u"", 0));
    EXPECT_EQ(603, IMSPresetMove(host.handle, 1, 0, 1));
    // Nothing was connected, so logging off has no loss to report.
    IMSLogoff(host.handle);
    EXPECT_EQ(0u, host.messages.Count());
}

TEST(ExportsTest, LoginAndLogoffReachTheHandlerOnTheCallersThread) {
    ims::ImsSimulator server;
    ImsHost host;
    ASSERT_EQ(200, IMSLogin(host.handle, u"127.0.0.1", server.port(), u"operator", u"pass word"));
    // The handler is called inside IMSLogin, on the caller's thread, so the message is there on
    // return and needs no waiting.
    ASSERT_EQ(1u, host.messages.Count());
    const HostMessage login = host.messages.All()[0];
    EXPECT_EQ(16, login.size);
    EXPECT_EQ(IMS_MESSAGE_LOGGED_IN, login.type);
    EXPECT_EQ(ServerText(server.port()), login.text);
    EXPECT_EQ(std::this_thread::get_id(), login.thread);
    EXPECT_EQ(1, IMSIsAlive(host.handle));

    const auto logins = server.received("Login");
    ASSERT_EQ(1u, logins.size());
    EXPECT_EQ("Base64", logins[0].encoding);
    EXPECT_EQ(u"operator", logins[0].fields.at(u"Name"));
    // The blank in the password shows that the encoded fields reach the server unaltered.
    EXPECT_EQ(u"pass word", logins[0].fields.at(u"Password"));
    EXPECT_EQ(u"CMS", logins[0].fields.at(u"HostType"));

    IMSLogoff(host.handle);
    ASSERT_EQ(2u, host.messages.Count());
    const HostMessage lost = host.messages.All()[1];
    EXPECT_EQ(IMS_MESSAGE_CONNECTION_LOST, lost.type);
    EXPECT_EQ(IMS_REASON_LOGOFF, lost.value);
    EXPECT_EQ(std::this_thread::get_id(), lost.thread);
    EXPECT_EQ(0, IMSIsAlive(host.handle));
    IMSLogoff(host.handle);
    EXPECT_EQ(2u, host.messages.Count());

    // The server of the last attempt stays known after the disconnection.
    IMSServer current{};
    // The call fills in the address and the port but leaves size as the caller set it; 5 is chosen
    // because it cannot be mistaken for a real size.
    current.size = 5;
    EXPECT_EQ(1, IMSGetCurrentServer(host.handle, &current));
    EXPECT_EQ(u"127.0.0.1", std::u16string(current.address));
    EXPECT_EQ(server.port(), current.port);
    EXPECT_EQ(5, current.size);
}

TEST(ExportsTest, RefusedLoginsLogOff) {
    for (const int32_t refusal : {405, 406}) {
        // Each status gets a new server and host, so the login count starts at zero for both
        // rounds.
        ims::ImsSimulator server;
        server.setStatus("Login", refusal);
        ImsHost host;
        host.Set(8, "100");
        EXPECT_EQ(refusal, IMSLogin(host.handle, u"127.0.0.1", server.port(), u"u", u"p"));
        EXPECT_EQ(0, IMSIsAlive(host.handle));
        const IMSServer list[] = {ImsHost::Server(server.port())};
        EXPECT_EQ(refusal, IMSLoginWith(host.handle, list, 1, u"u", u"p", 1));
        EXPECT_EQ(0, IMSIsAlive(host.handle));
        // Logged off and disarmed: no retry follows.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // One login came from each of the two calls. A retry still armed after the refusal would
        // have raised the count during the pause.
        EXPECT_EQ(2, server.count("Login"));
        // A refused login ends the connection without any message, since the handler was never
        // told of a successful one.
        EXPECT_EQ(0u, host.messages.Count());
    }
}

TEST(ExportsTest, ListLoginsThatConnectNowhere) {
    ImsHost host;
    host.Set(1, "500");
    EXPECT_EQ(601, IMSLoginWith(host.handle, nullptr, 0, u"u", u"p", 1));
    // Starting and stopping a simulator yields a port where nothing listens any more.
    ims::ImsSimulator stopped;
    const int port = stopped.port();
    stopped.stop();
    // Both entries fail, the first because the port is closed and the second because host names
    // are not resolved, and the list gives 601 once they are used up.
    const IMSServer list[] = {ImsHost::Server(port), ImsHost::Server(port, "localhost")};
    EXPECT_EQ(601, IMSLoginWith(host.handle, list, 2, u"u", u"p", 1));
    EXPECT_EQ(0, IMSIsAlive(host.handle));
    EXPECT_EQ(601, IMSLogin(host.handle, u"127.0.0.1", port, u"u", u"p"));
    EXPECT_EQ(0u, host.messages.Count());
}

TEST(ExportsTest, ASecondListReplacesTheFirst) {
    ims::ImsSimulator second;
    ImsHost host;
    ims::ImsSimulator stopped;
    const int port = stopped.port();
    stopped.stop();
    const IMSServer first[] = {ImsHost::Server(port), ImsHost::Server(second.port())};
    // The first entry is dead, so the login succeeds only by moving on to the second.
    ASSERT_EQ(200, IMSLoginWith(host.handle, first, 2, u"u", u"p", 1));
    ASSERT_EQ(1, second.count("Login"));
    const IMSServer shorter[] = {ImsHost::Server(port)};
    // If the second entry of the old list had survived, this login would reach that server and
    // return 200.
    EXPECT_EQ(601, IMSLoginWith(host.handle, shorter, 1, u"u", u"p", 1));
    EXPECT_EQ(1, second.count("Login"));
}

// A record as the library must fill it, built field by field.
IMSIPDevice Expected(int64_t id, const std::u16string& name, const std::u16string& description, int32_t port,
                     bool enabled) {
    IMSIPDevice record;
    // The records are compared byte by byte, so padding and the unused ends of the text fields
    // must be zero too. The copy calls below write no terminator and rely on these zeros for it.
    std::memset(&record, 0, sizeof record);
    record.size = 772;
    record.deviceId = id;
    // The limits count UTF-16 units and leave the last one free for the terminator, so longer
    // names are cut.
    name.copy(record.deviceName, 39);
    u"Maker"s.copy(record.manufacturerName, 79);
    u"M-1"s.copy(record.modelName, 29);
    u"10.0.0.9"s.copy(record.address, 49);
    record.port = port;
    record.searchPort = port + 1;
    u"admin"s.copy(record.loginName, 19);
    u"secret"s.copy(record.password, 63);
    record.videoInCount = 16;
    record.audioInCount = 4;
    record.audioOutCount = 1;
    record.sensorCount = 8;
    record.relayCount = 2;
    description.copy(record.description, 79);
    record.enabled = enabled ? 1 : 0;
    return record;
}

// Uses the same fixed maker, model, login and counts as Expected; a change in one needs the same
// change in the other, or every byte comparison fails.
ims::Device Device(int64_t id, const std::u16string& name, const std::u16string& description, int32_t port,
                   bool enabled) {
    return {id, name, u"Maker", u"M-1", u"10.0.0.9", port, port + 1, u"admin", u"secret", 16, 4, 1, 8, 2,
            description, enabled};
}

// A plain cut at 39 units would keep the 38 letters and the first half of the surrogate pair,
// which is no valid text. The ids cover a value beyond 32 bits and a negative one, and both must
// come through unchanged.
TEST(ExportsTest, DeviceListsByteForByte) {
    ims::ImsSimulator server;
    // 38 letters and a pair that does not fit: the pair goes whole. 79 letters fill the field.
    const std::u16string split = std::u16string(38, u'n') + u"\U0001F600" + u"tail";
    const std::u16string full(120, u'd');
    server.setDevices({Device(1, u"Front <door> & hall", u"", 10101, true),
                       Device(5000000000LL, split, full, 9000, false), Device(-3, u"", u"\u00e9t\u00e9", 1, true)});
    ImsHost host;
    ASSERT_EQ(200, IMSLogin(host.handle, u"127.0.0.1", server.port(), u"u", u"p"));
    // The count call is the one that asks the server and stores the records; IMSGetIPDevices only
    // hands out what was stored last.
    ASSERT_EQ(3, IMSGetIPDeviceCount(host.handle));
    const IMSIPDevice* devices = IMSGetIPDevices(host.handle);
    ASSERT_NE(nullptr, devices);
    const IMSIPDevice expected[] = {Expected(1, u"Front <door> & hall", u"", 10101, true),
                                    Expected(5000000000LL, std::u16string(38, u'n'), full.substr(0, 79), 9000, false),
                                    Expected(-3, u"", u"\u00e9t\u00e9", 1, true)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, std::memcmp(&expected[i], &devices[i], sizeof(IMSIPDevice))) << i;
    EXPECT_EQ(u"", server.received("GetIPDevices")[0].text); // no filter file beside the tests

    // A failed request keeps the earlier array; an empty list leaves none.
    server.setStatus("GetIPDevices", 500);
    EXPECT_EQ(-2, IMSGetIPDeviceCount(host.handle));
    // The same pointer comes back after the failure, so the array belongs to the library and
    // outlives a failed request. A successful one replaces it, as the empty list below shows, so
    // pointers must not be kept across it.
    EXPECT_EQ(devices, IMSGetIPDevices(host.handle));
    server.setStatus("GetIPDevices", 200);
    server.setDevices({});
    EXPECT_EQ(0, IMSGetIPDeviceCount(host.handle));
    EXPECT_EQ(nullptr, IMSGetIPDevices(host.handle));
}

TEST(ExportsTest, DeviceLookups) {
    ims::ImsSimulator server;
    server.setLookup(u"10.0.0.9", Device(42, u"Gate", u"", 10101, true));
    ImsHost host;
    ASSERT_EQ(200, IMSLogin(host.handle, u"127.0.0.1", server.port(), u"u", u"p"));
    IMSIPDevice record;
    // The filler makes any byte that the lookup fails to write show up in the comparison, padding
    // included. Only size is left as the caller set it, which is why expected takes over 1234.
    std::memset(&record, 0x5A, sizeof record);
    record.size = 1234;
    EXPECT_EQ(200, IMSGetIPDevice(host.handle, u"10.0.0.9", &record));
    IMSIPDevice expected = Expected(42, u"Gate", u"", 10101, true);
    expected.size = 1234;
    EXPECT_EQ(0, std::memcmp(&expected, &record, sizeof record));
    const auto asked = server.received("GetIPDevice");
    // A lookup by address sends the id 0, which is also what the server answers for an address it
    // does not know.
    EXPECT_EQ(u"0", asked[0].fields.at(u"DeviceID"));
    EXPECT_EQ(u"10.0.0.9", asked[0].fields.at(u"Address"));

    // The answer with id 0 arrives with a good status but counts as not found, giving 603, and the
    // caller's record must stay as it was.
    const IMSIPDevice before = record;
    EXPECT_EQ(603, IMSGetIPDevice(host.handle, u"10.0.0.10", &record)); // answered with DeviceID 0
    EXPECT_EQ(0, std::memcmp(&before, &record, sizeof record));
    server.setStatus("GetIPDevice", 404);
    // Here the server itself refuses, and its status is returned instead of 603.
    EXPECT_EQ(404, IMSGetIPDevice(host.handle, u"10.0.0.9", &record));
}

TEST(ExportsTest, EventsAndPresetMoves) {
    ims::ImsSimulator server;
    ImsHost host;
    ASSERT_EQ(200, IMSLogin(host.handle, u"127.0.0.1", server.port(), u"u", u"p"));
    EXPECT_EQ(200, IMSReportEvent(host.handle, 1234567890123LL, u"DeviceLiveStarted", u"a <b> & c", 0));
    // Without an id the event carries "0" in that field and the address in the other; an event by
    // id leaves the address empty.
    EXPECT_EQ(200, IMSReportEventByAddress(host.handle, u"10.0.0.9", u"DeviceSetupEnded", u"", 1700000000));
    EXPECT_EQ(200, IMSPresetMove(host.handle, -5, 99, 7));
    server.setStatus("ReportEvent", 500);
    // The server records the event even though it answers 500, so three events are found below.
    EXPECT_EQ(500, IMSReportEvent(host.handle, 1, u"DeviceLiveEnded", u"", 86399));

    const auto events = server.received("ReportEvent");
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(u"1234567890123", events[0].fields.at(u"DeviceID"));
    EXPECT_EQ(u"", events[0].fields.at(u"DeviceAddress"));
    EXPECT_EQ(u"DeviceLiveStarted", events[0].fields.at(u"EventType"));
    EXPECT_EQ(u"a <b> & c", events[0].fields.at(u"Description"));
    EXPECT_EQ(u"1970/01/01 00:00:00", events[0].fields.at(u"EventDateTime"));
    EXPECT_EQ(u"0", events[1].fields.at(u"DeviceID"));
    EXPECT_EQ(u"10.0.0.9", events[1].fields.at(u"DeviceAddress"));
    // Times are seconds since the start of 1970, written in UTC whatever the local zone:
    // 1700000000 gives this text, and 86399 is the last second of the first day.
    EXPECT_EQ(u"2023/11/14 22:13:20", events[1].fields.at(u"EventDateTime"));
    EXPECT_EQ(u"1970/01/01 23:59:59", events[2].fields.at(u"EventDateTime"));
    const auto presets = server.received("PresetMove");
    ASSERT_EQ(1u, presets.size());
    EXPECT_EQ(u"-5", presets[0].fields.at(u"DeviceID"));
    EXPECT_EQ(u"7", presets[0].fields.at(u"Number"));
}

TEST(ExportsTest, TheHandlerMayCallBackIn) {
    ims::ImsSimulator server;
    ImsHost host;
    int32_t reported = 0;
    // The handler calls the library again from inside its own call. A non-recursive lock held by
    // the library around the handler would block here for good.
    host.reaction = [&](const HostMessage& message) {
        // The login message arrives before IMSLogin has returned, so the session must already be
        // able to carry a request at that moment.
        if (message.type == IMS_MESSAGE_LOGGED_IN)
            reported = IMSReportEvent(host.handle, 7, u"DeviceLiveStarted", u"", 0);
        else
            IMSLogoff(host.handle);
    };
    ASSERT_EQ(200, IMSLogin(host.handle, u"127.0.0.1", server.port(), u"u", u"p"));
    EXPECT_EQ(200, reported);
    ASSERT_TRUE(server.waitFor([&] { return server.connections() == 1; }));
    server.stop(); // the loss reaches the handler on the receive thread, which logs off
    ASSERT_TRUE(host.WaitFor(0, IMS_MESSAGE_CONNECTION_LOST));
    // The login message is the first entry and the loss the second, reported this time by another
    // thread than the caller's.
    EXPECT_NE(std::this_thread::get_id(), host.messages.All()[1].thread);
    // The message is recorded before the handler's own logoff is done, so the state is awaited
    // instead of read once.
    EXPECT_TRUE(Eventually([&] { return IMSIsAlive(host.handle) == 0; }));
}

struct Misbehaving {
    const char* name;
    ims::Misbehaviour misbehaviour;
    int32_t count;  // what IMSGetIPDeviceCount answers
    int32_t reason; // of the loss that follows, 0 for none
};

class MisbehaviourTest : public ::testing::TestWithParam<Misbehaving> {};

TEST_P(MisbehaviourTest, DeviceListReply) {
    ims::ImsSimulator server;
    server.setDevices({Device(1, u"One", u"", 1, true), Device(2, u"Two", u"", 2, false)});
    // Only the reply to the device list is spoilt, so the login before it succeeds normally.
    server.setMisbehaviour("GetIPDevices", GetParam().misbehaviour);
    ImsHost host;
    // A reply sent a byte at a time takes about half a second; only the failing replies wait out the limit.
    host.Set(2, GetParam().reason == 0 ? "20000" : "500");
    ASSERT_EQ(200, IMSLogin(host.handle, u"127.0.0.1", server.port(), u"u", u"p"));
    EXPECT_EQ(GetParam().count, IMSGetIPDeviceCount(host.handle));
    // These replies are unusual but complete, so both devices arrive and the connection stays up.
    if (GetParam().reason == 0) {
        EXPECT_EQ(1, IMSIsAlive(host.handle));
        EXPECT_EQ(2, IMSGetIPDevices(host.handle)[1].deviceId);
        return;
    }
    // The count call may return before the loss has been reported, so the message has to be
    // awaited.
    ASSERT_TRUE(host.WaitFor(0, IMS_MESSAGE_CONNECTION_LOST));
    const auto messages = host.messages.All();
    EXPECT_EQ(GetParam().reason, messages[host.Find(0, IMS_MESSAGE_CONNECTION_LOST)].value);
    // The login and one loss make two messages; a failing reply must not be reported twice.
    EXPECT_EQ(2u, messages.size());
    EXPECT_EQ(0, IMSIsAlive(host.handle));
}

// Replies that never become complete while the connection stays open end at the time limit as
// unanswered, whereas a close in the middle is reported as the server's doing. The last argument
// names each case after its entry; such names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, MisbehaviourTest,
    ::testing::Values(Misbehaving{"Silence", ims::Misbehaviour::Silence, -2, IMS_REASON_NO_ANSWER},
                      Misbehaving{"CloseMidResponse", ims::Misbehaviour::CloseMidResponse, -2,
                                  IMS_REASON_CLOSED_BY_SERVER},
                      Misbehaving{"SingleByteSplits", ims::Misbehaviour::SingleByteSplits, 2, 0},
                      Misbehaving{"TrailingBlanks", ims::Misbehaviour::TrailingBlanks, 2, 0},
                      Misbehaving{"NoStatusLine", ims::Misbehaviour::NoStatusLine, -2, IMS_REASON_NO_ANSWER},
                      Misbehaving{"OversizedContentLength", ims::Misbehaviour::OversizedContentLength, -2,
                                  IMS_REASON_NO_ANSWER}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
