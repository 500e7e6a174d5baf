/*
 * Loads the library through ZudozivuLibrary and calls its functions as a program would, checking
 * return codes, stderr, HTTP requests, window messages and the log. load() passes settings that
 * point the web server and the probe target at addresses the test controls. After that the order
 * of calls counts: InitDDNSInfo gives the library its MAC, SetDDNSServer its domain, and
 * registration and updates build on both. Two tests need a private network namespace and are
 * skipped where none can be had.
 */
#include "Md5Hex.h"
#include "RecordingWindow.h"
#include "ResultCodes.h"
#include "ZudozivuLibrary.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/http/ScriptedHttpServer.h"
#include "support/net/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using namespace zudozivu;
using namespace std::chrono_literals;
using Values = std::vector<platform::ui::WPARAM>;

// A private copy of the library with its own settings and log folder.
class ExportsTest : public ::testing::Test {
protected:
    // Drops the old copy before it loads the next, so two copies never run side by side and a test
    // may call it again with other settings.
    void load(const std::string& webServer, const std::string& probeTarget = "127.0.0.1") {
        library.reset();
        // Set before the library is loaded, since its log goes below this folder, where logText()
        // looks for it. The 1 replaces a value left by an earlier test.
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        library = std::make_unique<ZudozivuLibrary>(
            dir.file("lib"), "[ZUDOZIVU]\nProbeTarget=" + probeTarget + "\nWebServer=" + webServer + "\n");
    }
    std::string logText() const { return readFileText(dir.file("data") + "/Zudozivu/Zudozivu.txt"); }

    // Declared before the library and so destroyed after it: the folder with the library's copy
    // and log outlasts the unloading.
    TempDir dir;
    std::unique_ptr<ZudozivuLibrary> library;
};

TEST_F(ExportsTest, RefusesBadTextsWithTheirCodes) {
    load("127.0.0.1:1");
    ZudozivuLibrary& z = *library;
    // 64 characters are too many for a domain as well as for a host name; a user id is already too
    // long at 32.
    const std::string longText(64, 'h');
    struct Case {
        const char* name;
        std::function<int()> call;
        int expected;
    };
    // The rows share one library and run from top to bottom. The refusals for a missing domain
    // must come before the row that sets one, and the rows that expect no MAC rely on InitDDNSInfo
    // not having run. In the last four rows 0 means false and is no result code.
    const Case cases[] = {
        {"no domain", [&] { return z.SetDDNSServer(nullptr); }, kNoDomain},
        {"empty domain", [&] { return z.SetDDNSServer(""); }, kNoDomain},
        {"domain too long", [&] { return z.SetDDNSServer(longText.c_str()); }, kNoDomain},
        {"removal without domain", [&] { return z.RemoveDDNSInfo(); }, kNoDomain},
        {"update before init", [&] { return z.UpdateDDNSInfo(); }, kNoMacForUpdate},
        {"no host name", [&] { return z.RegisterDDNSInfo(nullptr, "u", "p", 1, 2); }, kNoHostName},
        {"empty host name", [&] { return z.RegisterDDNSInfo("", "u", "p", 1, 2); }, kNoHostName},
        {"underscore", [&] { return z.RegisterDDNSInfo("cam_01", "u", "p", 1, 2); }, kBadHostName},
        {"full stop", [&] { return z.RegisterDDNSInfo("cam.01", "u", "p", 1, 2); }, kBadHostName},
        {"host name too long", [&] { return z.RegisterDDNSInfo(longText.c_str(), "u", "p", 1, 2); },
         kBadHostName},
        {"space ending a password", [&] { return z.RegisterDDNSInfo("cam-01", "u", "secret ", 1, 2); },
         kBadPassword},
        {"pipe in a password", [&] { return z.RegisterDDNSInfo("cam-01", "u", "a|b", 1, 2); }, kBadPassword},
        {"user id with ::", [&] { return z.RegisterDDNSInfo("cam-01", "a::b", "p", 1, 2); }, kBadPassword},
        {"user id starting with :", [&] { return z.RegisterDDNSInfo("cam-01", ":ab", "p", 1, 2); },
         kBadPassword},
        {"user id too long",
         [&] { return z.RegisterDDNSInfo("cam-01", std::string(32, 'u').c_str(), "p", 1, 2); }, kBadPassword},
        {"valid texts, no MAC", [&] { return z.RegisterDDNSInfo("cam-01", "u", "p", 1, 2); },
         kNoEthernetAdapter},
        {"domain set", [&] { return z.SetDDNSServer("example.com"); }, kDone},
        {"account check of an empty user", [&] { return z.IsValidUser(""); }, 0},
        {"account check of a user with ::", [&] { return z.IsValidUser("x::y"); }, 0},
        {"device data with ::", [&] { return z.SetDeviceLoginInfo("a::b", "c", "d"); }, 0},
        {"device data without first text", [&] { return z.SetDeviceLoginInfo(nullptr, "c", "d"); }, 0},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.name;
    // The account check returns just 0, so its reason shows only in the number on stderr: 22 for a
    // refused text here, 16 for a failed connection and 19 for a failed name lookup in the next
    // test.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--------> DDNS_IsValidUser bRet= 22\n"),
              std::string::npos);
    // No monitor was ever started here, so the clear and the unload must also work without one.
    z.ClearDDNSInfo();
    EXPECT_TRUE(library->unload());
}

TEST_F(ExportsTest, AccountCheckIsFalseWhenTheServerCannotBeReachedOrNamed) {
    load("127.0.0.1:1");
    ASSERT_EQ(library->SetDDNSServer("example.com"), kDone);
    testing::internal::CaptureStderr();
    EXPECT_EQ(library->IsValidUser("alice"), 0) << "a refused connection is a failure";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "failed to connect server--------> DDNS_IsValidUser bRet= 16\n");

    load("");
    // The empty label between the two dots makes this no valid host name, so the lookup fails.
    ASSERT_EQ(library->SetDDNSServer("bad..name"), kDone);
    testing::internal::CaptureStderr();
    EXPECT_EQ(library->IsValidUser("alice"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gethostbyname failed--------> DDNS_IsValidUser bRet= 19\n");
}

TEST_F(ExportsTest, RegistersThisComputerInItsOwnNetwork) {
    PrivateNetwork network;
    if (!network.available())
        GTEST_SKIP() << "no network namespace of our own";
    // Added before InitDDNSInfo so that the library finds it. The MAC later appears without colons
    // and in upper case, 0211223344AA.
    ASSERT_TRUE(network.addEthernetAdapter("eth7", "02:11:22:33:44:aa", "10.9.8.7/24"));
    ScriptedHttpServer server;
    load(server.address());
    RecordingWindow recorder;

    ASSERT_EQ(library->InitDDNSInfo(2, "Product", "1.0", recorder.handle()), kDone);
    EXPECT_EQ(recorder.reachability(), Values{1}) << "127.0.0.1 answers the echo";
    ASSERT_EQ(library->SetDDNSServer("example.com"), kDone);

    server.play(HttpScript::reply("<html>registered</html>\n0203.0.113.7"));
    EXPECT_EQ(library->RegisterDDNSInfo("cam-01", "alice", "secret", 80, 9000), kDone);
    ASSERT_EQ(server.requests().size(), 1u);
    // Fields are joined by "::" in a fixed order, and the domain gains a closing full stop. The
    // password is sent as 32 hexadecimal digits, not as its text.
    EXPECT_NE(server.requests()[0].find("\r\n0211223344AA::cam-01::alice::5EBE2294ECD0E0F08EAB7690D2A6EE69::"
                                        "example.com.::10.9.8.7::1.0::2::Product::80::9000::\r\n"),
              std::string::npos)
        << server.requests()[0];
    // The first message is the reachability report from InitDDNSInfo, the second the registration
    // result.
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[1].text, "Success!\nIP Address : 203.0.113.7\nMac Address: 0211223344AA");

    server.play(HttpScript::reply("ok\n1"));
    EXPECT_EQ(library->SetDeviceLoginInfo("dev1", "admin", "pw"), 1);
    server.play(HttpScript::reply("ok\n1"));
    EXPECT_EQ(library->UpdateDDNSInfo(), kDone);
    // Refused because it follows the successful update at once.
    EXPECT_EQ(library->UpdateDDNSInfo(), kTooSoon);

    // A real address change inside the namespace reaches the window about three seconds later.
    recorder.messages.clear();
    ASSERT_TRUE(network.ip({"addr", "add", "10.20.0.1/16", "dev", "eth7"}));
    // The message comes from the monitor's thread and is handled only while this thread pumps.
    ASSERT_TRUE(recorder.pumpUntil([&] { return !recorder.messages.empty(); }));
    EXPECT_EQ(recorder.reachability(), Values{1});

    // The selection is logged; nothing secret is.
    const std::string log = logText();
    // Finding these entries first shows that the log was written; otherwise the searches for
    // secrets below would also pass on an empty file.
    EXPECT_NE(log.find("<< 0211223344AA >>"), std::string::npos) << log;
    EXPECT_NE(log.find("<< eth7 >>"), std::string::npos);
    for (const std::string& secret : {std::string("secret"), Md5Hex("secret", 6), std::string("::alice::")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;

    library->ClearDDNSInfo();
    // Counted because the return code alone does not show that a request went out. The clear also
    // ends the wait that gave kTooSoon, so one more request arrives, and with no script left the
    // server closes it.
    const std::size_t sent = server.requests().size();
    EXPECT_EQ(library->UpdateDDNSInfo(), kConnectionFailed)
        << "sent at once after the clear, closed without reply";
    EXPECT_EQ(server.requests().size(), sent + 1);
}

TEST_F(ExportsTest, UnloadingStopsARunningMonitor) {
    PrivateNetwork network;
    if (!network.available())
        GTEST_SKIP() << "no network namespace of our own";
    ASSERT_TRUE(network.addEthernetAdapter("eth7", "02:11:22:33:44:aa", "10.9.8.7/24"));
    // 10.9.8.99 never answers, so a poll thread runs beside the monitor.
    load("127.0.0.1:1", "10.9.8.99");
    RecordingWindow recorder;
    ASSERT_EQ(library->InitDDNSInfo(2, "Product", "1.0", recorder.handle()), kDone);
    EXPECT_EQ(recorder.reachability(), Values{0});
    // Gives the poll thread and the monitor time to be at work when the unload comes.
    recorder.pumpFor(1500ms);
    EXPECT_TRUE(library->unload());
    const std::size_t messages = recorder.messages.size();
    // Longer than two polls of one second, so a thread that outlived the unload would show itself
    // by a new message.
    recorder.pumpFor(2500ms);
    EXPECT_EQ(recorder.messages.size(), messages);
}

} // namespace
