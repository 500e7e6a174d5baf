// A stored site that cannot be reached or goes away, through the real main window: a first connection
// that fails is told and leaves the window idle, with or without reconnection; a recorder lost under live
// view leaves the window connecting, its site idle in the tree, until the recorder is back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/Setup.h"
#include "appdata/SetupDatabase.h"
#include "appdata/SetupKeys.h"
#include "appdata/SiteContainer.h"
#include "fixtures/MessageWindows.h"
#include "fixtures/ProgramFixture.h"
#include "fixtures/StoredRecords.h"
#include "platform/com/Variant.h"
#include "support/net/ClosedPort.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/SqliteShell.h"
#include "support/ui/PumpUntil.h"
#include "uikit/ImageButton.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "zezoz2/dialogs/sites/SiteTreeBox.h"

using platform::com::Variant;

namespace {

// connectSite stores the site under this id and treeImage looks it up by the same id, so both have
// to use this one constant.
constexpr const char* kSiteId = "5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a01";
constexpr DISPID kConnecting = 0x104;
constexpr int kIdleSiteImage = 4;
constexpr int kConnectedSiteImage = 6;

Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

class MainWindowReconnectTest : public ProgramFixture {
protected:
    // Writes the flag straight into setup.db before the program runs. The folder is created first
    // because the database file cannot be made in a missing one, and the setup is closed again so
    // the following run starts from the stored value.
    void storeReconnectable(bool on) {
        ::Setup& setup = *::Setup::getInstance();
        std::filesystem::create_directories(dataFile(""));
        setup.open(dataFile("setup.db"));
        {
            SetupBatch batch(setup);
            batch.database().setBool(kSetupLiveReconnectable, on);
            batch.commit(0);
        }
        setup.close();
    }

    // Stores the site "Front" at the port, logging in by itself, and asks the window to show it live.
    void connectSite(uint16_t port) {
        // The message carries a bare pointer to an item on this stack frame. That holds only
        // because sendMessage returns after the window has handled it; a posted message would find
        // the item gone.
        auto site = localSite(kSiteId, "Front", port);
        ConnectionSiteItem item;
        item.site() = *site;
        ASSERT_TRUE(SiteContainer::getInstance()->add(site));
        platform::ui::sendMessage(mainWindow().getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE,
                                  reinterpret_cast<platform::ui::WPARAM>(&item), 0);
    }

    // Gives -1 when the site is not in the tree, which equals neither expected image, so a missing
    // site fails the comparison.
    static int treeImage() {
        SiteTreeBox& tree = *mainWindow().siteTree();
        int image = -1, selected = -1;
        if (const auto item = tree.findSiteItem(UniqueID::valueOf(kSiteId))) {
            tree.getItemImage(item, image, selected);
        }
        return image;
    }

    static bool toolbarShows(uint32_t button) { return mainWindow().button(button)->isWindowVisible(); }

    // Runs the program logged in as the default operator; the walk runs in its main window.
    void run(const std::function<void()>& walk) {
        // The authorizer is a singleton that outlives one run. A user left from an earlier pass
        // would satisfy the non-empty name condition below before the new login had happened.
        Authorizer::getInstance()->user() = User();
        _driver.reset();
        _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
        // A failed ASSERT inside the walk returns from the walk alone, so closeMainWindow still
        // follows and runProgram can come back.
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); },
                        [&] {
                            walk();
                            closeMainWindow();
                        });
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    }

    void save(const std::string& name) {
        platform::ui::pumpMessages();
        grabMainWindowWithMessages().save(QString::fromStdString(pngPath(name)));
    }
};

TEST_F(MainWindowReconnectTest, AFirstConnectionToAClosedPortIsToldAndLeftIdle) {
    for (const bool reconnectable : {true, false}) {
        SCOPED_TRACE(reconnectable ? "reconnectable" : "not reconnectable");
        makeProgramFolder();
        storeReconnectable(reconnectable);
        run([&] {
            Zezoz2Dlg& window = mainWindow();
            connectSite(closedPort());
            ASSERT_TRUE(pumpUntil([&] { return !shownMessages().empty(); }, 8000));
            // Comparing the whole list also fails on a second message, for example one told again
            // by a repeated attempt.
            EXPECT_EQ(shownMessages(),
                      std::vector<std::wstring>{L"Front: " + Zezoz2Dlg::disconnectReasonText(8)});
            EXPECT_EQ(window.connectionState(), Zezoz2Dlg::kIdle);
            // Buttons 4106 and 4107 swap: idle shows the first and hides the second, and the lost
            // recorder's test expects the reverse while connecting.
            EXPECT_TRUE(toolbarShows(4106));
            EXPECT_FALSE(toolbarShows(4107));
            EXPECT_EQ(treeImage(), kIdleSiteImage);
            save(std::string("MainWindowClosedPort") + (reconnectable ? "Reconnectable" : ""));
        });
        // Nothing began, so the system log tells no end of a live session.
        EXPECT_EQ(sqliteShell(dataFile("system.log"), "SELECT type, message FROM log WHERE type IN (47, 48);"), "");
    }
}

TEST_F(MainWindowReconnectTest, ARecorderLostUnderLiveViewLeavesTheWindowConnectingUntilItIsBack) {
    RecorderConfig config;
    // Sixteen cameras fill the mask 0xFFFF awaited below, one bit each from 0 to 15.
    config.cameraCount = 16;
    LiveStreamer::Options colours;
    // Optionals let the walk destroy both objects and build them again in place. The stream is
    // built on the recorder, so it is made after it and reset before it.
    std::optional<RecorderSimulator> recorder(std::in_place, config);
    std::optional<LiveStreamer> stream(std::in_place, *recorder, colours);
    // Read while the recorder exists, since its replacement must answer at the port the stored
    // site already names.
    const uint16_t port = recorder->port();
    run([&] {
        Zezoz2Dlg& window = mainWindow();
        connectSite(port);
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        ASSERT_TRUE(stream->waitForVideoMask(0, 0xFFFF));
        EXPECT_EQ(treeImage(), kConnectedSiteImage);
        EXPECT_TRUE(window.button(4144)->isWindowEnabled());

        stream.reset();
        recorder.reset();
        ASSERT_TRUE(pumpUntil([&] { return !shownMessages().empty(); }, 8000));
        EXPECT_EQ(shownMessages(),
                  std::vector<std::wstring>{L"Front: " + Zezoz2Dlg::disconnectReasonText(2)});
        save("MainWindowReconnecting");
        EXPECT_EQ(window.connectionState(), Zezoz2Dlg::kConnecting);
        EXPECT_TRUE(toolbarShows(4107));
        EXPECT_FALSE(toolbarShows(4106));
        EXPECT_FALSE(window.button(4144)->isWindowEnabled());
        EXPECT_EQ(treeImage(), kIdleSiteImage);
        // Tiles count from 0, so 15 is the last of the sixteen.
        const Variant tile = window.control().invoke(kConnecting, {Variant::i2(15)});
        EXPECT_EQ(tile.boolVal, VARIANT_TRUE);

        // Created on the loopback interface without listening yet. The window is already trying to
        // connect, so the stream is attached before listen lets it in; otherwise it could connect
        // to a recorder with no pictures to send.
        recorder.emplace(config, port, 0x7F000001, RecorderSimulator::Start::Later);
        stream.emplace(*recorder, colours);
        recorder->listen();
        // No second connectSite comes before this: the window has to return to the connected state
        // by its own attempts.
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        EXPECT_TRUE(stream->waitForVideoMask(0, 0xFFFF));
        EXPECT_EQ(treeImage(), kConnectedSiteImage);
        EXPECT_TRUE(window.button(4144)->isWindowEnabled());
        save("MainWindowReconnected");
    });
}

} // namespace
