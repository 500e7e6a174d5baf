// A user without the setup right logs in, and a stored site on the recorder simulator connects live under
// the stored settings: the date and time drawn where the stored position (outside its limits) falls back to.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <thread>

#include "fixtures/MessageWindows.h"
#include "fixtures/ProgramFixture.h"
#include "fixtures/StoredRecords.h"
#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SiteContainer.h"
#include "appdata/User.h"
#include "appdata/UserContainer.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Messages.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/MainWindowLayout.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

namespace {
namespace Layout = zezoz2::MainWindowLayout;
using platform::gfx::CRect;
using platform::gfx::CSize;

// Valid only while the program runs, so it is called from within the steps of runAs.
Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

// Pixels of the rectangle that are near white: the on-screen text over the dark test picture.
int whitePixels(const QImage& image, const QRect& rect) {
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=.
    // With top 10 and height 56 the rows are 10 to 65.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The condition adds 1 or 0. All three channels have to exceed 200, so a bright but
            // coloured pixel doesn't count.
            count += qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
        }
    }
    return count;
}

class SetupLiveJourneyTest : public ProgramFixture {
protected:
    SetupLiveJourneyTest() : _recorder(config()), _stream(_recorder, LiveStreamer::Options()) {}

    // Static, because it is called while the members are still being built. One camera is enough
    // for the single tile that the test looks at.
    static RecorderConfig config() {
        RecorderConfig config;
        config.cameraCount = 1;
        return config;
    }

    void runAs(const std::wstring& name, const std::wstring& password, std::function<void()> steps) {
        // Forgets the user of the run before. The steps wait for a non-empty user name, and a name
        // left over would start them before the new login.
        Authorizer::getInstance()->user() = User();
        _driver.reset();
        _driver.login(ModalDriver::typeAndOk(name, password));
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [steps] {
            steps();
            closeMainWindow();
        });
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    }

    // Declared before the stream, which is built on it and has to be destroyed first.
    RecorderSimulator _recorder;
    LiveStreamer _stream;
};

// Runs the program twice on the same data folder. The administrator's run stores the user and the
// site, the settings are changed while no program is running, and the second run logs in as the
// new user.
TEST_F(SetupLiveJourneyTest, AnOperatorWithoutSetupRightWatchesAStoredSiteLive) {
    runAs(L"Administrator", L"", [this] {
        auto op = std::make_unique<User>();
        op->setName("op");
        op->setPassword("pw");
        // Only the live and playback rights are given, so the setup menu item and button 4147 have
        // to be disabled in the second run.
        op->setAuthority(Zezoz2Dlg::kLiveRight | Zezoz2Dlg::kPlaybackRight);
        {
            UserContainer& users = *UserContainer::getInstance();
            // The inner block releases the lock on the users before the one on the sites is taken,
            // so the two are never held together here.
            MutexLock lock(users.mutex());
            EXPECT_TRUE(users.add(op));
        }
        auto site = localSite("5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a55", "Front", _recorder.port(), 1);
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        EXPECT_TRUE(sites.add(site));
    });
    Setup::getInstance()->open(dataFile("setup.db"));
    {
        SetupBatch batch(*Setup::getInstance());
        batch.database().setInt(kSetupDateTimePosition, 7);
        batch.database().setInt(kSetupDateTimeFontSize, 24);
        batch.commit(0);
    }
    Setup::getInstance()->close();

    // Start values are the opposite of what is expected below, so the test fails if the steps are
    // never reached.
    bool setupEnabled = true, backupEnabled = true, connected = false;
    int32_t top = -1, bottom = -1;
    runAs(L"op", L"pw", [&] {
        Zezoz2Dlg& window = mainWindow();
        setupEnabled = !(window.setupPopupMenu().findItem(0, false)->flags & PopupMenuItem::kDisabled);
        backupEnabled = window.button(4147)->isWindowEnabled();
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4108, 0);
        Site site;
        // A failed assertion leaves only these steps; runAs still closes the window and the
        // program ends.
        ASSERT_TRUE(window.findSite(UniqueID::valueOf("5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a55"), site));
        ConnectionSiteItem item;
        item.site() = site;
        platform::ui::sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE,
                                  reinterpret_cast<platform::ui::WPARAM>(&item), 0);
        // The connected state alone isn't enough: the recorder must also have been asked for video
        // on its first connection, or there would be no picture to search. The item passed by
        // address above outlives this wait.
        connected = pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected && _stream.videoMask(0) != 0; });
        // The date and time at the bottom centre of the one tile: text below, none at the top.
        const Lnf& theme = *OemIdentifier::getInstance()->getLnf();
        QImage picture;
        // Grabs the window again until the text has been drawn. Both counts come from the same
        // last picture, which is also the one saved.
        pumpUntil([&] {
            platform::ui::pumpMessages();
            picture = grabMainWindowWithMessages();
            const CRect viewer = Layout::viewerRect(theme, CSize(picture.width(), picture.height()), {});
            // Both bands cover the middle third of the viewer and are 56 rows high. For a viewer
            // 900 wide starting at 0 they span columns 300 to 599; this one ends a few rows above
            // the lower edge.
            const QRect lowBand(viewer.left + viewer.width() / 3, viewer.bottom - 60, viewer.width() / 3, 56);
            const QRect highBand(viewer.left + viewer.width() / 3, viewer.top + 30, viewer.width() / 3, 56);
            bottom = whitePixels(picture, lowBand);
            top = whitePixels(picture, highBand);
            return bottom > 50;
        });
        picture.save(QString::fromStdString(pngPath("SetupLive-op-date-bottom-centre")));
    });
    EXPECT_FALSE(setupEnabled);
    EXPECT_FALSE(backupEnabled);
    EXPECT_TRUE(connected);
    EXPECT_GT(bottom, 50);
    // Compared as a ratio, because the picture itself may hold some bright pixels: with 200 at the
    // bottom, fewer than 50 are allowed at the top.
    EXPECT_LT(top, bottom / 4);
}
} // namespace
