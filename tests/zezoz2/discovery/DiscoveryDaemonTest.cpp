// Discovery against a real discovery daemon confined to lo in a namespace of the test's own: a published
// recorder is found, resolved to its host's address with its ports and counts, and withdrawn.
#include <gtest/gtest.h>

#include <iostream>

#include "platform/ui/Window.h"
#include "support/avahi/DiscoveryDaemons.h"
#include "support/ui/MessageLog.h"
#include "zezoz2/discovery/Zeroconf.h"
#include "zezoz2/discovery/ZeroconfService.h"
#include "zezoz2/discovery/ZeroconfServiceBrowser.h"

namespace {
constexpr uint32_t kBrowseMessage = 0x800;

// Turns the browse message into a call on the browser, which is how replies from the daemon reach
// it while the test pumps messages. It keeps only a reference, so the browser has to be built
// before the window and outlive it.
class BrowseWindow : public platform::ui::Window {
public:
    explicit BrowseWindow(ZeroconfServiceBrowser& browser) : _browser(browser) {}
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM, platform::ui::LPARAM) override {
        if (message == kBrowseMessage) {
            _browser.onSocketNotice();
        }
        return 0;
    }

private:
    ZeroconfServiceBrowser& _browser;
};

// Compares names alone and takes the first match on whatever interface it was found; null means
// the name is not listed, which the test uses for both the arrival and the withdrawal.
ZeroconfService* findNamed(const ZeroconfServiceBrowser& browser, const std::string& name) {
    for (ZeroconfService* service : browser.foundServices()) {
        if (service->name() == name) {
            return service;
        }
    }
    return nullptr;
}
} // namespace

TEST(DiscoveryDaemonTest, APublishedRecorderIsFoundResolvedAndWithdrawn) {
    DiscoveryDaemons daemons;
    if (!daemons.available()) {
        // ctest shows a test's output but not a skip's message.
        std::cerr << "SKIPPED: no private discovery daemon: " << daemons.reason() << std::endl;
        GTEST_SKIP() << "no private discovery daemon: " << daemons.reason();
    }
    // The service below names rec1.local as its host, so the address record goes out first;
    // without it the name could not be resolved to 127.0.0.1.
    auto address = daemons.publishAddress("rec1.local", "127.0.0.1");
    ASSERT_TRUE(address) << daemons.reason();
    auto service = daemons.publishService("Front DVR", Zeroconf::kServiceType, "rec1.local", 9000, {"v=8", "a=4"});
    ASSERT_TRUE(service) << daemons.reason();

    Zeroconf& zeroconf = *Zeroconf::getInstance();
    ASSERT_TRUE(zeroconf.isLoaded());
    ZeroconfServiceBrowser browser(zeroconf);
    BrowseWindow window(browser);
    ASSERT_TRUE(browser.start());
    ASSERT_TRUE(browser.selectSocket(window.handle(), kBrowseMessage));
    ASSERT_TRUE(pumpUntil([&] { return findNamed(browser, "Front DVR") != nullptr; }, std::chrono::seconds(20)));
    ZeroconfService* found = findNamed(browser, "Front DVR");
    // In DNS-SD index 0 stands for any interface, so a found service must carry a real one.
    EXPECT_NE(found->interfaceIndex(), 0u);
    ASSERT_TRUE(found->resolve());
    // Only the port 9000 is announced: the setup port is derived from it, 9000 + 2 = 9002. The
    // counts come from the text items, v=8 for cameras and a=4 for audio.
    const Site& site = found->site();
    EXPECT_EQ(site.getAddress(), "127.0.0.1");
    EXPECT_EQ(site.getLivePort(), 9000);
    EXPECT_EQ(site.getSetupPort(), 9002);
    EXPECT_EQ(site.getCameraCount(), 8);
    EXPECT_EQ(site.getAudioCount(), 4);
    EXPECT_TRUE(found->isUsable());

    service->kill();
    EXPECT_TRUE(pumpUntil([&] { return findNamed(browser, "Front DVR") == nullptr; }, std::chrono::seconds(20)));
    browser.stop();
}
