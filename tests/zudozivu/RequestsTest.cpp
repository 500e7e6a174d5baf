/*
 * Checks the five requests at the level of bytes and result codes: what they send, how a reply
 * becomes a code, what a failed connection gives, and which preconditions stop them before they
 * connect. The fixture fills a complete record. Requests works on the same info, settings and
 * adapter list that the tests change afterwards, so a test can alter one value and simply call
 * again. Most tests are tables whose rows carry the operation as a Call and are run in a loop,
 * with the row's name in the failure text.
 */
#include "Requests.h"
#include "DDNSInfo.h"
#include "FakeAdapters.h"
#include "LibrarySettings.h"
#include "LogFile.h"
#include "NotifyWindow.h"
#include "RecordingWindow.h"
#include "ResultCodes.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/http/ScriptedHttpServer.h"
#include "support/net/ClosedPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace zudozivu;
using namespace std::chrono_literals;

// The boundary from the Content-Type header with two more dashes in front, which is how multipart
// marks the start of a part.
const std::string kDelimiter = "----------------------------7d51bb2150306";
// MD5 of "secret".
const std::string kSecretHash = "5EF50BDFAEBA5BE9DABDC9804099A663";

// Builds the complete request text, with the parts in the order given. The body comes first
// because Content-Length counts all of it, closing delimiter included. The Host header is
// example.com, although the connection goes to the scripted server's address.
std::string expectedPost(const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string body;
    for (const auto& [name, value] : parts)
        body +=
            kDelimiter + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    // The two dashes after the delimiter end the multipart body; without them it would announce
    // another part.
    body += kDelimiter + "--\r\n";
    return "POST " + path +
           " HTTP/1.0\r\nContent-Type: multipart/form-data; "
           "boundary=--------------------------7d51bb2150306\r\n"
           "Host: example.com\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nPragma: no-cache\r\n\r\n" + body;
}

// Holds a record that passes every precondition, so a test only has to spoil the one field it is
// about. The operations are wrapped as Call objects that receive the Requests object when run,
// which lets static tables name them.
class RequestsTest : public ::testing::Test {
protected:
    RequestsTest() {
        settings.webServer = server.address();
        info.userId = "alice";
        info.passwordHash = kSecretHash;
        info.kind = 2;
        info.textOne = "Product";
        info.textTwo = "1.0";
        info.domain = "example.com";
        info.macAddress = "0211223344AA";
        info.hostName = "cam-01";
        info.privateAddress = "10.9.8.7";
        info.portOne = 80;
        info.portTwo = 9000;
        info.notifyWindow = recorder.handle();
    }

    using Call = std::function<int(Requests&)>;
    static Call registration() {
        return [](Requests& r) { return r.RegisterHost(); };
    }
    static Call update() {
        return [](Requests& r) { return r.UpdateHost(); };
    }
    static Call removal() {
        return [](Requests& r) { return r.RemoveHost(); };
    }
    // Asks for "bob" while the record holds "alice", so the sent text shows that the argument is
    // used and not the stored user.
    static Call accountCheck() {
        return [](Requests& r) { return r.CheckUser("bob"); };
    }
    static Call deviceData() {
        return [](Requests& r) { return r.UpdateDeviceInfo("dev1", "admin", "pw"); };
    }

    TempDir dir;
    ScriptedHttpServer server;
    RecordingWindow recorder;
    DDNSInfo info;
    LibrarySettings settings;
    LogFile log{dir.path()};
    NotifyWindow window;
    std::vector<platform::net::AdapterInfo> adapters{
        fakeAdapter(platform::net::kAdapterTypeEthernet, {0x02, 0x11, 0x22, 0x33, 0x44, 0xAA}, "10.9.8.7")};
    // Built from the members above it, so it has to stay below them. The lambda hands out the list
    // as it is at the moment of the call, which lets a test swap the adapters between two
    // requests.
    Requests requests{info, settings, log, window, [this] { return adapters; }};
};

TEST_F(RequestsTest, EachRequestIsSentByteForByte) {
    struct Case {
        const char* name;
        Call call;
        std::string expected;
    };
    // The record holds "example.com", but the requests send it with a closing dot. The INFO value
    // also ends in "::" after its last field, so every field is followed by the separator.
    const Case cases[] = {
        {"registration", registration(),
         expectedPost("/ddns/RegisterHost.php",
                      {{"INFO", "0211223344AA::cam-01::alice::" + kSecretHash +
                                    "::example.com.::10.9.8.7::1.0::2::Product::80::9000::"}})},
        {"update", update(),
         expectedPost("/ddns/UpdateHost.php", {{"User_id", "alice"},
                                               {"domain", "example.com."},
                                               {"MacAddress", "0211223344AA"},
                                               {"PrivateIP", "10.9.8.7"}})},
        {"removal", removal(), expectedPost("/ddns/RemoveHost.php", {{"MacAddress", "0211223344AA"}})},
        {"account check", accountCheck(), expectedPost("/ddns/CheckUser.php", {{"UserId", "bob"}})},
        {"device data", deviceData(),
         expectedPost("/ddns/UpdateDeviceInfo.php", {{"DeviceInfo", "dev1::admin::pw::0211223344AA"}})},
    };
    for (const Case& c : cases) {
        server.play(HttpScript::reply("accepted\n1"));
        EXPECT_EQ(c.call(requests), kDone) << c.name;
        const auto received = server.requests();
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back(), c.expected) << c.name;
    }
    // One request for each row: no operation connects twice or sends a second request of its own.
    EXPECT_EQ(server.requests().size(), 5u);
}

TEST_F(RequestsTest, RepliesAreReadWholeBeforeTheirLastLineIsJudged) {
    // The length 14 is that of "registered\n215": ten letters, the line feed and three digits. The
    // body split as "regis" and "tered\n218" adds up to the same 14.
    const std::string headers = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 14\r\n\r\n";
    struct Case {
        const char* name;
        HttpScript script;
        int expected;
        std::size_t messages;
    };
    // Only the text after the last line feed counts. A leading 2 is followed by an error number,
    // so "215" gives 15 and a bare "2" gives 0. A leading 0 is followed by an address and causes
    // one window message. When the reply ends in a line feed or has none at all, the result is 0
    // and no message is sent.
    Case cases[] = {
        {"provider error", HttpScript::reply("registered\n215"), 15, 0},
        {"error without number", HttpScript::reply("x\n2"), 0, 0},
        {"split after the headers", HttpScript::raw(headers).pause(300ms).send("registered\n215"), 15, 0},
        {"split inside the body", HttpScript::raw(headers + "regis").pause(300ms).send("tered\n218"), 18, 0},
        {"open after its length", HttpScript::reply("registered\n217").hold(), 17, 0},
        {"no length, closed", HttpScript::raw("HTTP/1.0 200 OK\r\n\r\nline\n219"), 19, 0},
        {"success", HttpScript::reply("done\n0203.0.113.5"), 0, 1},
        {"ends in a line feed", HttpScript::reply("0203.0.113.5\n"), 0, 0},
        {"no line feed at all", HttpScript::raw("0203.0.113.5"), 0, 0},
        {"closed without reply", HttpScript::earlyClose(), kConnectionFailed, 0},
    };
    for (Case& c : cases) {
        // Emptied for each row, so that the message count below belongs to this reply alone.
        recorder.messages.clear();
        server.play(std::move(c.script));
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(requests.UpdateHost(), c.expected) << c.name;
        // The bound matters most for the reply that is held open: reading has to stop at
        // Content-Length, because waiting for the server to close would take too long.
        EXPECT_LT(std::chrono::steady_clock::now() - began, 10s) << c.name;
        EXPECT_EQ(recorder.messages.size(), c.messages) << c.name;
    }
}

TEST_F(RequestsTest, ConnectionFailuresGiveEachRequestItsCode) {
    struct Case {
        const char* name;
        Call call;
        int refused;
        int unresolved;
        const char* trace;
    };
    const Case cases[] = {
        {"registration", registration(), kConnectionFailed, kNameNotResolved, ""},
        {"update", update(), kConnectionFailed, kNameNotResolved, ""},
        {"removal", removal(), kConnectionFailed, kNameNotResolved, ""},
        {"account check", accountCheck(), kConnectionFailed, kNameNotResolved, "check"},
        {"device data", deviceData(), kConnectionFailed, kNameNotResolved, "device"},
    };
    for (const Case& c : cases) {
        // The trace column is only tested for being empty or not. The account check and the device
        // data write their failures to stderr; the other three must stay silent there.
        const bool traced = *c.trace != '\0';
        // Nothing listens on this port, so the name step succeeds and the connection itself is
        // refused.
        settings.webServer = "127.0.0.1:" + std::to_string(closedPort());
        // The capture surrounds just this one call, so comparing with an empty string also proves
        // that nothing else was written.
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.call(requests), c.refused) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), traced ? "failed to connect server" : "") << c.name;

        // A name that the resolver refuses without asking anyone.
        settings.webServer = "bad..name:80";
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.call(requests), c.unresolved) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), traced ? "gethostbyname failed" : "") << c.name;
    }
    // Only the registration writes its failures to the log, without anything secret.
    const std::string logged = readFileText(log.path());
    EXPECT_NE(logged.find("<< gethostbyname failed: GetLastError returned "), std::string::npos) << logged;
    // Searches again from one character past the first hit. Five requests failed to resolve the
    // name, yet only one entry may be found.
    EXPECT_EQ(logged.find("<< gethostbyname failed", logged.find("gethostbyname failed") + 1),
              std::string::npos);
    EXPECT_EQ(logged.find(kSecretHash), std::string::npos);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RequestsTest, PreconditionsStopARequestBeforeItConnects) {
    struct Case {
        const char* name;
        std::function<void(DDNSInfo&)> change;
        Call call;
        int expected;
    };
    // A missing MAC address gives the registration and the update different codes. The texts are
    // refused when empty, when they contain "::" or when they start or end in a colon: joined with
    // the separator, "dev1" and ":admin" would give "dev1:::admin", which can be split in two
    // ways. A user id of 32 characters is refused as well.
    const Case cases[] = {
        {"registration without MAC", [](DDNSInfo& i) { i.macAddress.clear(); }, registration(),
         kNoEthernetAdapter},
        {"update without MAC", [](DDNSInfo& i) { i.macAddress.clear(); }, update(), kNoMacForUpdate},
        {"removal without domain", [](DDNSInfo& i) { i.domain.clear(); }, removal(), kNoDomain},
        {"check without domain", [](DDNSInfo& i) { i.domain.clear(); }, accountCheck(), kNoDomain},
        {"check of an empty user", [](DDNSInfo&) {}, [](Requests& r) { return r.CheckUser(""); },
         kBadPassword},
        {"check of a user with ::", [](DDNSInfo&) {}, [](Requests& r) { return r.CheckUser("a::b"); },
         kBadPassword},
        {"check of a user ending in :", [](DDNSInfo&) {}, [](Requests& r) { return r.CheckUser("ab:"); },
         kBadPassword},
        {"check of a long user", [](DDNSInfo&) {},
         [](Requests& r) { return r.CheckUser(std::string(32, 'u')); }, kBadPassword},
        {"device data without domain", [](DDNSInfo& i) { i.domain.clear(); }, deviceData(), kNoDomain},
        {"device data without first text", [](DDNSInfo&) {},
         [](Requests& r) { return r.UpdateDeviceInfo("", "admin", "pw"); }, kBadPassword},
        {"device text starting with :", [](DDNSInfo&) {},
         [](Requests& r) { return r.UpdateDeviceInfo("dev1", ":admin", "pw"); }, kBadPassword},
        {"device text with ::", [](DDNSInfo&) {},
         [](Requests& r) { return r.UpdateDeviceInfo("dev1", "admin", "p::w"); }, kBadPassword},
    };
    for (const Case& c : cases) {
        // Each row spoils the shared record, so it is restored before the next one; otherwise an
        // emptied domain would decide the later rows too.
        const DDNSInfo saved = info;
        c.change(info);
        EXPECT_EQ(c.call(requests), c.expected) << c.name;
        info = saved;
    }
    // A connection that sends nothing would still be listed, as an empty request, so an empty list
    // means that no row got as far as connecting.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RequestsTest, DeviceDataSelectsTheAdapterAgainAfterConnecting) {
    // This adapter's MAC differs from the record's 0211223344AA, so the text found below can only
    // come from the new selection. The line break in the searched text makes sure that nothing
    // follows the MAC.
    adapters = {fakeAdapter(platform::net::kAdapterTypeEthernet, {0x02, 0, 0, 0, 0, 0x77}, "10.1.1.1")};
    server.play(HttpScript::reply("ok\n1"));
    EXPECT_EQ(requests.UpdateDeviceInfo("dev1", "admin", "pw"), kDone);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_NE(server.requests()[0].find("dev1::admin::pw::020000000077\r\n"), std::string::npos);

    // No usable adapter any more: nothing is sent on the open connection.
    adapters.clear();
    EXPECT_EQ(requests.UpdateDeviceInfo("dev1", "admin", "pw"), kNoEthernetAdapter);
    // The connection is opened before the adapter is looked up, so it counts as a second request
    // with no text. The wait gives the server time to list it before it is read by index.
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requests()[1], "");
}

} // namespace
