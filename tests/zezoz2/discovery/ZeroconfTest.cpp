/*
 * Runs the discovery classes against a fake DNS-SD library whose replies and answers each test
 * scripts. A scripted browse reply makes the browse socket readable, the window passes the notice
 * to the browser, and the browser reports finished batches to a recording listener. Resolving
 * pumps messages while it waits, so several tests queue work on the window's thread to act in the
 * middle of a resolve. The fake's state is shared by the whole process and is therefore reset
 * before each fixture test, and its open references must be back to zero afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/DebugCapture.h"
#include "platform/ui/Window.h"
#include "support/dnssd/FakeDnsSd.h"
#include "support/ui/MessageLog.h"
#include "zezoz2/discovery/IZeroconfServiceBrowserListener.h"
#include "zezoz2/discovery/Zeroconf.h"
#include "zezoz2/discovery/ZeroconfService.h"
#include "zezoz2/discovery/ZeroconfServiceBrowser.h"

namespace {
constexpr uint32_t kAdd = kDNSServiceFlagsAdd;
constexpr uint32_t kMore = kDNSServiceFlagsMoreComing;
constexpr uint32_t kBrowseMessage = 0x800;

// What the listener was told, one line per service: "+name/if" or "-name/if", and one "|" per notice.
struct RecordingListener : IZeroconfServiceBrowserListener {
    std::vector<std::string> told;
    int notices = 0;
    void servicesAdded(const std::vector<ZeroconfService*>& services) override { keep("+", services); }
    void servicesRemoved(const std::vector<ZeroconfService*>& services) override { keep("-", services); }
    // Counts one notice per call, however many services it names. The names are copied to text at
    // once, so the record stays readable after a service has been removed.
    void keep(const char* sign, const std::vector<ZeroconfService*>& services) {
        ++notices;
        for (auto* service : services) {
            told.push_back(sign + service->name() + "/" + std::to_string(service->interfaceIndex()));
        }
    }
};

// The window that hands the browse socket's notices to the browser, as the main window does.
class BrowseWindow : public platform::ui::Window {
public:
    explicit BrowseWindow(ZeroconfServiceBrowser& browser) : _browser(browser) {}
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM, platform::ui::LPARAM) override {
        if (message == kBrowseMessage) {
            // Counted apart from the listener's notices, so a test can tell replies handled from
            // batches reported.
            ++notices;
            _browser.onSocketNotice();
        }
        return 0;
    }
    int notices = 0;

private:
    ZeroconfServiceBrowser& _browser;
};

// Builds the DNS TXT form, in which each item follows a byte with its length: "v=8" becomes 3,
// 'v', '=', '8'. That one byte limits an item to 255 characters.
std::vector<uint8_t> txtRecord(const std::vector<std::string>& items) {
    std::vector<uint8_t> record;
    for (const auto& item : items) {
        record.push_back(static_cast<uint8_t>(item.size()));
        record.insert(record.end(), item.begin(), item.end());
    }
    return record;
}

void answer(const char* name, uint16_t port, const std::vector<std::string>& txt, const char* host = "127.0.0.1",
            int32_t error = 0) {
    auto record = txtRecord(txt);
    fakeDnsSdSetAnswer(name, host, port, record.data(), static_cast<uint16_t>(record.size()), error);
}

// The holder of the fake library, freed at process end as singletons are.
Zeroconf& fakeZeroconf() {
    static Zeroconf* holder = new Zeroconf(FAKE_DNSSD_PATH);
    return *holder;
}

// Member order matters: the window refers to the browser and so comes after it. The browser is
// started and tied to the window before a test announces anything.
class ZeroconfTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeDnsSdReset();
        ASSERT_TRUE(zeroconf.isLoaded());
        ASSERT_TRUE(browser.start());
        ASSERT_TRUE(browser.selectSocket(window.handle(), kBrowseMessage));
        browser.addListener(&listener);
    }
    void TearDown() override {
        browser.stop();
        // Checked after stop, so a browse or resolve reference that was not released fails the
        // test that left it open.
        EXPECT_EQ(fakeDnsSdOpenReferences(), 0);
    }

    std::vector<std::string> found() const {
        std::vector<std::string> names;
        for (auto* service : browser.foundServices()) {
            names.push_back(service->name() + "/" + std::to_string(service->interfaceIndex()));
        }
        return names;
    }
    // Takes the total since the start of the test, not a number of further notices; after one
    // announce the next batch is number 2.
    bool waitForNotices(int notices) {
        return pumpUntil([&] { return listener.notices >= notices; });
    }
    // The reply goes out without the more-coming flag and so forms a batch of its own. New
    // services are appended, which makes the last entry the one just announced.
    ZeroconfService* announce(const char* name, uint32_t interfaceIndex = 1) {
        int before = listener.notices;
        fakeDnsSdBrowseReply(kAdd, interfaceIndex, name, 0);
        EXPECT_TRUE(waitForNotices(before + 1));
        return browser.foundServices().back();
    }

    Zeroconf& zeroconf = fakeZeroconf();
    ZeroconfServiceBrowser browser{zeroconf};
    BrowseWindow window{browser};
    RecordingListener listener;
};
} // namespace

TEST_F(ZeroconfTest, BatchEndsAtTheFirstReplyWithoutMoreComing) {
    fakeDnsSdBrowseReply(kAdd | kMore, 1, "Front DVR", 0);
    fakeDnsSdBrowseReply(kAdd | kMore, 1, "Back DVR", 0);
    fakeDnsSdBrowseReply(kAdd, 2, "Gate DVR", 0);
    ASSERT_TRUE(waitForNotices(1));
    // All three replies have to be handled, and left-over messages pumped, before the count is
    // compared; otherwise a late second notice would go unseen.
    ASSERT_TRUE(pumpUntil([&] { return window.notices >= 3; }));
    platform::ui::pumpMessages();
    EXPECT_EQ(listener.notices, 1);
    EXPECT_EQ(listener.told, (std::vector<std::string>{"+Front DVR/1", "+Back DVR/1", "+Gate DVR/2"}));
    EXPECT_EQ(found(), (std::vector<std::string>{"Front DVR/1", "Back DVR/1", "Gate DVR/2"}));
}

// Each row: the replies of one batch after "A" was found on interface 1, what the listener is told of it
// and the found list afterwards.
struct BatchCase {
    const char* title;
    std::vector<std::pair<uint32_t, std::string>> replies; // flags without more-coming, "name/if"
    std::vector<std::string> told;
    std::vector<std::string> found;
    friend void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.title; }
};

class ZeroconfBatchTest : public ZeroconfTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(ZeroconfBatchTest, ChangesTheFoundList) {
    announce("A");
    // Drops the "+A/1" of the setup so that only the batch under test is compared.
    listener.told.clear();
    const BatchCase& c = GetParam();
    int before = listener.notices;
    for (size_t i = 0; i < c.replies.size(); ++i) {
        const std::string& entry = c.replies[i].second;
        size_t slash = entry.find('/');
        // All replies but the last carry the more-coming flag. With B added and then A removed,
        // the first is flagged and the second is not, so both fall into one batch.
        uint32_t more = i + 1 < c.replies.size() ? kMore : 0;
        fakeDnsSdBrowseReply(c.replies[i].first | more, std::stoul(entry.substr(slash + 1)),
                             entry.substr(0, slash).c_str(), 0);
    }
    ASSERT_TRUE(waitForNotices(before + 1));
    // Removals and additions reach the listener in separate calls, so the first notice may hold
    // only a part of what is expected.
    ASSERT_TRUE(pumpUntil([&] { return listener.told.size() >= c.told.size(); }));
    EXPECT_EQ(listener.told, c.told);
    EXPECT_EQ(found(), c.found);
}

// Removals are told before additions even if they arrived later, as in the first row. A service is
// known by name and interface together: removing A/2 leaves A/1 in the list, yet the removal is
// still told.
INSTANTIATE_TEST_SUITE_P(
    Batches, ZeroconfBatchTest,
    ::testing::Values(
        BatchCase{"RemovalBeforeAddition", {{kAdd, "B/1"}, {0, "A/1"}}, {"-A/1", "+B/1"}, {"B/1"}},
        BatchCase{"RemovalOnAnotherInterface", {{0, "A/2"}}, {"-A/2"}, {"A/1"}},
        BatchCase{"SameNameOnTwoInterfaces", {{kAdd, "A/2"}}, {"+A/2"}, {"A/1", "A/2"}},
        BatchCase{"Reappearing", {{0, "A/1"}, {kAdd, "A/1"}}, {"-A/1", "+A/1"}, {"A/1"}}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.title); });

// The playback and setup ports follow from the answered one, 9000 + 1 and 9000 + 2. The answer has
// no "a" item, so the audio count takes its default of 16.
TEST_F(ZeroconfTest, AResolveFillsTheSite) {
    ZeroconfService* service = announce("Front DVR");
    EXPECT_FALSE(service->isUsable());
    answer("Front DVR", 9000, {"v=8"});
    DebugCapture debug;
    ASSERT_TRUE(service->resolve());
    EXPECT_EQ(fakeDnsSdLastResolveInterface(), 1u);
    const Site& site = service->site();
    EXPECT_STREQ(site.getName(), "Front DVR");
    EXPECT_EQ(site.getAddress(), "127.0.0.1");
    EXPECT_EQ(site.getLivePort(), 9000);
    EXPECT_EQ(site.getPlaybackPort(), 9001);
    EXPECT_EQ(site.getSetupPort(), 9002);
    EXPECT_EQ(site.getCameraCount(), 8);
    EXPECT_EQ(site.getAudioCount(), 16);
    EXPECT_FALSE(site.getAutoLogin());
    EXPECT_TRUE(service->isUsable());
    EXPECT_TRUE(debug.contains("RESOLVED: Front DVR._dizuvi-dvr._tcp.local., 127.0.0.1, 9000"));
    EXPECT_TRUE(debug.contains("KEY = v, VALUE = 8"));
    // The site keeps its id from one resolve to the next.
    UniqueID id = site.getId();
    ASSERT_TRUE(service->resolve());
    EXPECT_EQ(service->site().getId(), id);
}

TEST_F(ZeroconfTest, ASecondResolveAnswersFalseAtOnce) {
    ZeroconfService* service = announce("Front DVR");
    int secondResult = -1;
    // This job runs while the resolve below is pumping messages, so its own call is a second one
    // on a service already resolving. It then releases the answer that lets the outer call finish.
    // The single library call counted at the end shows that the inner one never got that far.
    platform::ui::runOnOwnerThread(window.handle(), [&] {
        secondResult = service->resolve() ? 1 : 0;
        answer("Front DVR", 9000, {});
        fakeDnsSdAnswerResolves();
    });
    EXPECT_TRUE(service->resolve());
    EXPECT_EQ(secondResult, 0);
    EXPECT_EQ(fakeDnsSdResolveCalls(), 1);
}

// No answer is scripted, so the resolve really runs into its timeout and the test takes that long.
TEST_F(ZeroconfTest, NoAnswerFailsAfterAboutFiveSeconds) {
    ZeroconfService* service = announce("Front DVR");
    DebugCapture debug;
    EXPECT_FALSE(service->resolve());
    EXPECT_TRUE(debug.contains("RESOLVING FAILED!"));
    EXPECT_FALSE(service->isResolving());
    EXPECT_FALSE(service->isUsable());
}

TEST_F(ZeroconfTest, BrowseRepliesDuringAResolveWaitForItsEnd) {
    ZeroconfService* service = announce("Front DVR");
    size_t toldDuring = 0;
    // The outer job sends a browse reply during the resolve, and the inner one runs after it. Only
    // "+Front DVR/1" has been told by then, hence the 1; the reply for "Back DVR" becomes the
    // second notice once the resolve has returned.
    platform::ui::runOnOwnerThread(window.handle(), [&] {
        fakeDnsSdBrowseReply(kAdd, 1, "Back DVR", 0);
        // Other messages are still served, the browse notice is not.
        platform::ui::runOnOwnerThread(window.handle(), [&] {
            toldDuring = listener.told.size();
            answer("Front DVR", 9000, {});
            fakeDnsSdAnswerResolves();
        });
    });
    ASSERT_TRUE(service->resolve());
    EXPECT_EQ(toldDuring, 1u);
    EXPECT_EQ(listener.told.size(), 1u);
    ASSERT_TRUE(waitForNotices(2));
    EXPECT_EQ(found(), (std::vector<std::string>{"Front DVR/1", "Back DVR/1"}));
}

TEST_F(ZeroconfTest, StoppingDuringAResolveEndsItAsFailed) {
    ZeroconfService* service = announce("Front DVR");
    // Stopping empties the found list, so the service pointer is not touched again after resolve
    // has returned.
    platform::ui::runOnOwnerThread(window.handle(), [&] { browser.stop(); });
    EXPECT_FALSE(service->resolve());
    EXPECT_TRUE(browser.foundServices().empty());
}

// Each row: the resolve's answer and what the site gets; a failing row leaves the service unusable.
struct ResolveCase {
    const char* title;
    std::vector<std::string> txt;
    uint16_t port;
    int32_t error;
    bool resolves;
    int32_t cameras;
    int32_t audio;
    std::vector<std::string> keys;
    friend void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.title; }
};

class ZeroconfResolveTest : public ZeroconfTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ZeroconfResolveTest, ReadsTheAnswer) {
    const ResolveCase& c = GetParam();
    ZeroconfService* service = announce("Front DVR");
    answer("Front DVR", c.port, c.txt, "127.0.0.1", c.error);
    EXPECT_EQ(service->resolve(), c.resolves);
    EXPECT_EQ(service->isUsable(), c.resolves);
    // Failing rows carry 0 for both counts merely to fill the table; they are not compared.
    if (c.resolves) {
        EXPECT_EQ(service->site().getCameraCount(), c.cameras);
        EXPECT_EQ(service->site().getAudioCount(), c.audio);
    }
    std::vector<std::string> keys;
    // The keys come out sorted: "v=8", "a=4" is expected as a, v. They are checked for failing
    // rows too, since a refused port still leaves the text items readable.
    for (const auto& [key, value] : service->txtValues()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, c.keys);
}

// The setup port is the answered port + 2, so 65533 just fits with 65535 and 65534 is refused. A
// key or value of 16 characters is skipped whole. A count above 16 or not made of digits gives 16
// while its key is kept, and 0 is accepted as a count. An error reply leaves no keys at all.
INSTANTIATE_TEST_SUITE_P(
    Answers, ZeroconfResolveTest,
    ::testing::Values(
        ResolveCase{"Counts", {"v=8", "a=4"}, 9000, 0, true, 8, 4, {"a", "v"}},
        ResolveCase{"Missing", {}, 9000, 0, true, 16, 16, {}},
        ResolveCase{"LongKeySkipped", {"abcdefghijklmnop=1", "v=2"}, 9000, 0, true, 2, 16, {"v"}},
        ResolveCase{"LongValueSkipped", {"v=0000000000000008", "a=1"}, 9000, 0, true, 16, 1, {"a"}},
        ResolveCase{"AboveSixteen", {"v=40"}, 9000, 0, true, 16, 16, {"v"}},
        ResolveCase{"NotDigits", {"v=abc", "a=-1"}, 9000, 0, true, 16, 16, {"a", "v"}},
        ResolveCase{"Zero", {"v=0"}, 9000, 0, true, 0, 16, {"v"}},
        ResolveCase{"PortZero", {"v=8"}, 0, 0, false, 0, 0, {"v"}},
        ResolveCase{"PortTooHigh", {"v=8"}, 65534, 0, false, 0, 0, {"v"}},
        ResolveCase{"HighestPort", {}, 65533, 0, true, 16, 16, {}},
        ResolveCase{"ErrorReply", {"v=8"}, 9000, kDNSServiceErr_Unknown, false, 0, 0, {}}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.title); });

TEST(ZeroconfLibraryTest, WithoutTheLibraryNothingIsFound) {
    // A path that cannot be loaded must show up as plain false answers and an empty list, so the
    // program can run on without discovery.
    Zeroconf& missing = *new Zeroconf("/nonexistent/libdns_sd.so.1");
    EXPECT_FALSE(missing.isLoaded());
    ZeroconfServiceBrowser browser(missing);
    EXPECT_FALSE(browser.start());
    EXPECT_FALSE(browser.selectSocket(0, kBrowseMessage));
    EXPECT_TRUE(browser.foundServices().empty());
}
