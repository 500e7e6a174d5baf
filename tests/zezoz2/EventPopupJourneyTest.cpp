// The real application on two simulated recorders of one name: with the status page's event pop-up
// ticked, motion on a camera of the panel's recorder brings its tile up alone, a second event moves the
// pop-up, the wall comes back the pop-up time after the motion, unticking returns at once, and the other
// recorder's tile showing a camera of the same number is never the one popped.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <functional>
#include <thread>

#include "ControlTestSupport.h"
#include "fixtures/MessageWindows.h"
#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SiteContainer.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "protocol/live/LivePacketType.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "uikit/ImageCheckBox.h"
#include "zezoz2/panels/DvrPanel.h"
#include "zezoz2/EventPopuper.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

using namespace platform::ui;
using platform::gfx::CRect;

namespace {

Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

// The first recorder's cameras in distinct colours; the second recorder's all grey.
uint32_t colourOf(int32_t camera) {
    return (0x30u + 0x40u * static_cast<uint32_t>(camera % 4)) << 16 |
           (0x30u + 0x90u * static_cast<uint32_t>((camera / 4) % 2)) << 8 | (0x30u + 0x30u * static_cast<uint32_t>(camera / 8));
}
constexpr uint32_t kOtherColour = 0xA0A0A0;

bool near(uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 28) {
            return false;
        }
    }
    return true;
}

class EventPopupJourneyTest : public ProgramFixture {
protected:
    EventPopupJourneyTest()
        : _front(config()), _frontStream(_front, options(colourOf)), _other(config(), 0, 0x7F000002),
          _otherStream(_other, options([](int32_t) { return kOtherColour; })) {}

    static RecorderConfig config() {
        RecorderConfig config;
        config.cameraCount = 16;
        return config;
    }
    static LiveStreamer::Options options(std::function<uint32_t(int32_t)> colour) {
        LiveStreamer::Options options;
        options.colour = std::move(colour);
        return options;
    }

    // The settings the program copies on its first start: the pop-up time and the language.
    void writeSettings(int32_t language, int32_t popupSeconds = 5) {
        ::Setup& setup = *::Setup::getInstance();
        setup.open(bin() + "/setup.db");
        {
            SetupBatch batch(setup);
            batch.database().setInt(kSetupEventPopupDuration, popupSeconds);
            batch.database().setInt(kSetupLanguage, language);
            batch.commit(0);
        }
        setup.close();
    }

    static Site storeSite(const char* id, const char* address, uint16_t port) {
        auto site = std::make_unique<Site>(UniqueID::valueOf(id));
        site->setName("Front");
        site->setAddress(address);
        site->setLivePort(port);
        site->setCameraCount(16);
        site->setCredentials("admin", true, "1234");
        Site copy = *site;
        EXPECT_TRUE(SiteContainer::getInstance()->add(site));
        return copy;
    }

    QImage shown(const std::string& name) {
        for (int i = 0; i < 3; ++i) {
            pumpMessages();
        }
        const QImage picture = grabMainWindowWithMessages();
        picture.save(QString::fromStdString(pngPath(name)));
        return picture;
    }

    // The middle of tile t of a layout with n x n tiles, below its title.
    static uint32_t tileColour(const QImage& image, int32_t tile, int32_t n) {
        const CRect viewer = mainWindow().childRect(*CWnd::fromHandle(mainWindow().control().window()));
        const int width = viewer.width() / n, height = viewer.height() / n;
        return image.pixel(viewer.left + (tile % n) * width + width / 2,
                           viewer.top + (tile / n) * height + height / 2 + 8) & 0xFFFFFF;
    }

    // Waits until the n x n layout's tiles show the colours (a negative entry: any).
    bool tilesShow(const std::vector<int64_t>& colours, int32_t n, const std::string& name) {
        const bool all = pumpUntil([&] {
            const QImage image = shown(name);
            for (size_t tile = 0; tile < colours.size(); ++tile) {
                if (colours[tile] >= 0 && !near(tileColour(image, static_cast<int32_t>(tile), n),
                                                static_cast<uint32_t>(colours[tile]))) {
                    return false;
                }
            }
            return true;
        });
        EXPECT_TRUE(all) << name;
        return all;
    }

    // The wall of the first recorder with the other recorder's camera 6 dropped on tile 2.
    static std::vector<int64_t> wall() {
        std::vector<int64_t> colours;
        for (int32_t tile = 0; tile < 16; ++tile) {
            colours.push_back(tile == 2 ? kOtherColour : colourOf(tile));
        }
        return colours;
    }

    // Connects both recorders, shows the status page and ticks its event pop-up.
    void connectTheWall() {
        Zezoz2Dlg& window = mainWindow();
        const Site front = storeSite("5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a11", "127.0.0.1", _front.port());
        const Site other = storeSite("5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a12", "127.0.0.2", _other.port());
        ConnectionSiteItem item;
        item.site() = front;
        sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE, reinterpret_cast<WPARAM>(&item), 0);
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        ASSERT_TRUE(pumpUntil([&] { return _frontStream.videoMask(0) == 0xFFFF; }));
        ConnectionSiteCameraItem dropped;
        dropped.site() = other;
        dropped.setScreen(2);
        dropped.setCamera(6);
        sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_DROP_SITE_CAMERA, reinterpret_cast<WPARAM>(&dropped), 0);
        ASSERT_TRUE(tilesShow(wall(), 4, "EventPopupWall"));
        sendMessage(window.getSafeHwnd(), WM_COMMAND, 4120, 0);
        sendMessage(window.getSafeHwnd(), WM_COMMAND, 4149, 0);
        ASSERT_TRUE(window.dvrPanel()->isWindowVisible());
        ASSERT_TRUE(pumpUntil([&] { return window.dvrPanel()->dvrInfo().address == L"127.0.0.1"; }));
        ImageCheckBox& popup = *window.dvrPanel()->eventPopupCheck();
        ASSERT_TRUE(pumpUntil([&] { return popup.isWindowEnabled(); }));
        uikit_test::mouseClick(popup, QPoint(4, 4));
        ASSERT_TRUE(window.eventPopuper()->isEnabled());
    }

    // Motion at the first recorder on the cameras of the mask.
    void motion(uint32_t mask) {
        liverecorder::sendPacket(*_front.connection(0), LIVE_MESSAGE_EVENT,
                                 WireBytes().u8(2).append(liverecorder::maskEvent(mask)));
    }

    // Motion on camera 6: its own tile comes up alone, not tile 2 of the other recorder of the same name.
    void popUpCameraSix(const std::string& picture) {
        Zezoz2Dlg& window = mainWindow();
        motion(1u << 6);
        ASSERT_TRUE(pumpUntil([&] { return window.screenLayout() == 0; }));
        EXPECT_EQ(window.control().GetCamera(), 6);
        EXPECT_TRUE(tilesShow({colourOf(6)}, 1, picture));
        EXPECT_TRUE(window.eventPopuper()->isPopped());
    }

    RecorderSimulator _front;
    LiveStreamer _frontStream;
    RecorderSimulator _other;
    LiveStreamer _otherStream;
};

} // namespace

TEST_F(EventPopupJourneyTest, AnEventPopsItsTileUpAndTheWallComesBackAfterThePopUpTime) {
    writeSettings(1033);
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        ASSERT_NO_FATAL_FAILURE(connectTheWall());
        ASSERT_EQ(window.eventPopuper()->duration(), 5000u);
        ASSERT_NO_FATAL_FAILURE(popUpCameraSix("EventPopupCamera6"));

        // A second event moves the pop-up and restarts its time; the return goes to the first view.
        motion(1u << 6 | 1u << 9);
        ASSERT_TRUE(pumpUntil([&] { return window.control().GetCamera() == 9; }));
        EXPECT_TRUE(tilesShow({colourOf(9)}, 1, "EventPopupCamera9"));
        // The panel proposes the camera again at each status while the motion lasts; the time runs from
        // the last proposal, at most a status before the motion shows as gone.
        motion(0);
        ASSERT_TRUE(pumpUntil([&] {
            return window.dvrPanel()->indicator(DvrPanel::kMotion, 9).getState() != DvrStatusIndicator::kOn;
        }));
        const auto ended = std::chrono::steady_clock::now();
        ASSERT_TRUE(pumpUntil([&] { return window.screenLayout() == 3; }));
        EXPECT_GE(std::chrono::steady_clock::now() - ended, std::chrono::milliseconds(3900));
        EXPECT_EQ(window.control().GetCamera(), 0);
        EXPECT_TRUE(tilesShow(wall(), 4, "EventPopupWallBack"));

        // Unticking while popped returns at once.
        motion(1u << 6 | 1u << 9 | 1u << 12);
        ASSERT_TRUE(pumpUntil([&] { return window.control().GetCamera() == 12 && window.screenLayout() == 0; }));
        uikit_test::mouseClick(*window.dvrPanel()->eventPopupCheck(), QPoint(4, 4));
        EXPECT_FALSE(window.eventPopuper()->isEnabled());
        EXPECT_TRUE(pumpUntil([&] { return window.screenLayout() == 3; }));
        EXPECT_EQ(window.control().GetCamera(), 0);
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
}

// A double-click after a pop-up moved on goes back to the wall from before the first; a page turned or a
// layout chosen while a camera is popped up keeps the new view, which never returns by itself.
// The pop-up time is the longest, so that only the operator ends a pop-up here.
TEST_F(EventPopupJourneyTest, TheOperatorsViewWhilePoppedUpStaysInKorean) {
    writeSettings(1042, 3600);
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        ASSERT_NO_FATAL_FAILURE(connectTheWall());
        ASSERT_NO_FATAL_FAILURE(popUpCameraSix("EventPopupCamera6Korean"));
        // One tile after one tile: the previous layout is one tile too.
        motion(1u << 6 | 1u << 9);
        ASSERT_TRUE(pumpUntil([&] { return window.control().GetCamera() == 9; }));
        // The motion ends first: while it lasts, each status proposes its camera again.
        motion(0);
        ASSERT_TRUE(pumpUntil([&] {
            return window.dvrPanel()->indicator(DvrPanel::kMotion, 9).getState() != DvrStatusIndicator::kOn;
        }));
        CWnd* viewer = CWnd::fromHandle(window.control().window());
        ASSERT_NE(viewer, nullptr);
        uikit_test::mouseDoubleClick(*viewer, QPoint(viewer->widget()->width() / 2, viewer->widget()->height() / 2));
        ASSERT_TRUE(pumpUntil([&] { return window.screenLayout() == 3; }));
        EXPECT_FALSE(window.eventPopuper()->isPopped());
        EXPECT_TRUE(tilesShow(wall(), 4, "EventPopupDoubleClickedKorean"));

        // The next page.
        motion(1u << 6 | 1u << 9 | 1u << 12);
        ASSERT_TRUE(pumpUntil([&] { return window.control().GetCamera() == 12 && window.screenLayout() == 0; }));
        sendMessage(window.getSafeHwnd(), WM_COMMAND, 4116, 0);
        EXPECT_EQ(window.control().GetCamera(), 13);
        EXPECT_FALSE(window.eventPopuper()->isPopped());

        // A layout.
        motion(1u << 6 | 1u << 9 | 1u << 12 | 1u << 14);
        ASSERT_TRUE(pumpUntil([&] { return window.control().GetCamera() == 14 && window.screenLayout() == 0; }));
        sendMessage(window.getSafeHwnd(), WM_COMMAND, 4109, 0);
        EXPECT_EQ(window.screenLayout(), 1);
        EXPECT_FALSE(window.eventPopuper()->isPopped());
        EXPECT_EQ(window.eventPopuper()->savedLayout(), 1);
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
}
