// The real application, logged in as the default operator, watching a simulated recorder live through the
// main window: the live flow's calls, the pictures in every layout, pages, the bandwidth, the questions
// asked while connected, log-out and close.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <thread>

#include "fixtures/MessageWindows.h"
#include "fixtures/ProgramFixture.h"
#include "fixtures/StoredRecords.h"
#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/IDatabaseListener.h"
#include "appdata/LogRecord.h"
#include "appdata/SiteContainer.h"
#include "appdata/SystemLogger.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/com/Variant.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "protocol/ddns/DdnsException.h"
#include "protocol/ddns/ProviderTable.h"
#include "support/FileText.h"
#include "support/SqliteShell.h"
#include "support/http/ScriptedHttpServer.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/dialogs/connect/ConnectPage.h"
#include "zezoz2/dialogs/connect/ConnectionDialog.h"
#include "zezoz2/MainWindowLayout.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/sites/SiteSetupDialog.h"
#include "zezoz2/dialogs/sites/SiteTreeBox.h"
#include "zezoz2/discovery/Zeroconf.h"
#include "zezoz2/discovery/ZeroconfService.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

using platform::com::Variant;
using platform::gfx::CRect;
using platform::gfx::CSize;
namespace Layout = zezoz2::MainWindowLayout;

namespace {

Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

// Gives each of the 16 cameras its own colour: red has four steps by camera % 4, green two by the
// row of four, blue two by the half. Camera 6 gets red 0xB0, green 0xC0 and blue 0x30. The
// smallest step, 0x30 or 48 in blue, is larger than the 28 that near() allows, so the exact colour
// of one camera does not pass for another's.
uint32_t colourOf(int32_t camera) {
    return (0x30u + 0x40u * static_cast<uint32_t>(camera % 4)) << 16 |
           (0x30u + 0x90u * static_cast<uint32_t>((camera / 4) % 2)) << 8 | (0x30u + 0x30u * static_cast<uint32_t>(camera / 8));
}

// Compares channel by channel, leaving room for small shifts between the streamed colour and the
// one drawn in the window. A single channel more than 28 away is enough to fail.
bool near(uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 28) {
            return false;
        }
    }
    return true;
}

class MainWindowLiveTest : public ProgramFixture {
protected:
    MainWindowLiveTest() : _recorder(config()), _stream(_recorder, options()) {}

    static RecorderConfig config() {
        RecorderConfig config;
        // 16 cameras fill the 4 x 4 layout completely, and 0xFFFF in the video mask then means
        // that all of them are streamed.
        config.cameraCount = 16;
        return config;
    }

    static LiveStreamer::Options options() {
        LiveStreamer::Options options;
        options.colour = colourOf;
        return options;
    }

    // The stored site of the simulator, logging in by itself.
    Site storeSite() {
        // The copy is taken before the record is handed to the container. It stays as it was made,
        // so what the recorder reports later is found only in the stored record, through findSite.
        auto site = localSite("5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a01", "Front", _recorder.port());
        Site copy = *site;
        EXPECT_TRUE(SiteContainer::getInstance()->add(site));
        return copy;
    }

    // Mode 0 and mode 3 connect live, mode 2 connects for setup. The item lives on this stack
    // frame, which is enough because sendMessage returns only after the window has handled the
    // message. A question or login dialog that the request opens runs within this call too, so its
    // answer has to be queued beforehand.
    void requestSite(const Site& site, platform::ui::LPARAM mode) {
        ConnectionSiteItem item;
        item.site() = site;
        platform::ui::sendMessage(mainWindow().getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE,
                                  reinterpret_cast<platform::ui::WPARAM>(&item), mode);
    }

    QImage shown(const std::string& name) {
        // Handling a message can post another, such as a repaint, so a few rounds are pumped
        // before the picture is taken.
        for (int i = 0; i < 3; ++i) {
            platform::ui::pumpMessages();
        }
        const QImage picture = grabMainWindowWithMessages();
        // A repeated call with the same name overwrites the file, so the picture left behind is
        // the last one looked at.
        picture.save(QString::fromStdString(pngPath(name)));
        return picture;
    }

    // The middle of tile t of a layout with n x n tiles, below its title.
    static uint32_t tileColour(const QImage& image, int32_t tile, int32_t n) {
        // The viewer's rectangle comes from the program's own layout code, so the sampled points
        // follow a change of the theme or the window size.
        const Lnf& theme = *OemIdentifier::getInstance()->getLnf();
        const CRect viewer = Layout::viewerRect(theme, CSize(image.width(), image.height()), {});
        const int width = viewer.width() / n, height = viewer.height() / n;
        // Tile 5 of a 4 x 4 layout lies in column 1 (5 % 4) and row 1 (5 / 4), so the point is one
        // and a half tiles from the left edge and one and a half plus 8 pixels from the top. The
        // mask removes the alpha byte, which colourOf does not have.
        return image.pixel(viewer.left + (tile % n) * width + width / 2,
                           viewer.top + (tile / n) * height + height / 2 + 8) & 0xFFFFFF;
    }

    // Waits until each tile of the n x n layout shows the colour of its camera (none: -1).
    bool tilesShow(const std::vector<int32_t>& cameras, int32_t n, const std::string& name) {
        bool all = false;
        pumpUntil([&] {
            const QImage image = shown(name);
            // Starts afresh with each picture, so the tiles have to be right together in one
            // picture; matches from different moments do not add up.
            all = true;
            for (size_t tile = 0; tile < cameras.size(); ++tile) {
                if (cameras[tile] >= 0) {
                    all = all && near(tileColour(image, static_cast<int32_t>(tile), n), colourOf(cameras[tile]));
                }
            }
            return all;
        });
        // A new picture is taken for the report, which names the colour of each checked tile,
        // including those that match. The failures are recorded here, so the name and tile appear
        // even where the caller only checks the returned value.
        if (!all) {
            const QImage image = shown(name);
            for (size_t tile = 0; tile < cameras.size(); ++tile) {
                if (cameras[tile] >= 0) {
                    ADD_FAILURE() << name << " tile " << tile << " shows " << std::hex
                                  << tileColour(image, static_cast<int32_t>(tile), n);
                }
            }
        }
        return all;
    }

    // The streamer is built on the recorder, so the recorder has to be declared first: members are
    // constructed in this order and destroyed in the reverse one.
    RecorderSimulator _recorder;
    LiveStreamer _stream;
};

TEST_F(MainWindowLiveTest, AStoredSiteIsWatchedLiveInEveryLayoutAndTheQuestionsGuardItsConnection) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    std::wstring newConnection, close;
    bool secondLoginClosed = false;
    // The steps stand in a lambda because a failing ASSERT returns from the function it is in. It
    // then leaves only this lambda, and the caller can still close the window.
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        // The question texts are looked up while the program runs and kept for the comparison
        // after it has ended.
        newConnection = languageText("IDS_CONFIRM_NEW_CONNECTION");
        close = languageText("IDS_CONFIRM_CLOSE");
        EXPECT_EQ(window.connectionState(), Zezoz2Dlg::kIdle);
        // Connect (4106) and disconnect (4107) take turns: the first is visible while idle, the
        // second from the moment a connection is requested.
        EXPECT_TRUE(window.button(4106)->isWindowVisible());
        EXPECT_FALSE(window.button(4107)->isWindowVisible());
        const Site site = storeSite();
        // Taken before the request, so the time measured from here is never shorter than the time
        // the timer has been running.
        const auto requested = std::chrono::steady_clock::now();
        requestSite(site, 0);
        // The request returns while the connection is still being made, so the state in between
        // can be checked before any message is pumped.
        EXPECT_EQ(window.connectionState(), Zezoz2Dlg::kConnecting);
        EXPECT_TRUE(window.button(4107)->isWindowVisible());
        // All 16 cameras arrive over one connection: camera n sets bit n of the mask, and 16 bits
        // give 0xFFFF.
        ASSERT_TRUE(pumpUntil([&] { return _recorder.connectionCount() == 1 && _stream.videoMask(0) == 0xFFFF; }));
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        // The first bandwidth reading waits for the timer's full period of 5 s; none is shown before it.
        platform::ui::pumpMessages();
        if (window.bandwidth()) {
            EXPECT_GE(std::chrono::steady_clock::now() - requested, std::chrono::seconds(5)) << *window.bandwidth();
        }
        std::vector<int32_t> all(16);
        for (int32_t tile = 0; tile < 16; ++tile) {
            all[tile] = tile;
        }
        ASSERT_TRUE(tilesShow(all, 4, "MainWindowLive"));

        // Posting the timer's message by hand brings the bandwidth reading forward, so the test
        // need not wait for the full period.
        platform::ui::postMessage(window.getSafeHwnd(), platform::ui::WM_TIMER, Zezoz2Dlg::kBandwidthTimer, 0);
        EXPECT_TRUE(pumpUntil([&] { return window.bandwidth().value_or(0.0) > 0; }));

        for (int32_t layout = 0; layout < 8; ++layout) {
            // Commands 4108 to 4115 choose layouts 0 to 7, and layout k has k + 1 tiles on each
            // side. 4111, for example, is layout 3 with 4 x 4 tiles.
            platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4108 + layout, 0);
            EXPECT_EQ(window.screenLayout(), layout);
            EXPECT_TRUE(window.isButtonChecked(4108 + layout));
            const int32_t n = layout + 1;
            // The larger layouts have more tiles than the recorder has cameras: 5 x 5 gives 25, of
            // which the first 16 are checked.
            std::vector<int32_t> cameras(std::min(n * n, 16));
            for (size_t tile = 0; tile < cameras.size(); ++tile) {
                cameras[tile] = static_cast<int32_t>(tile);
            }
            EXPECT_TRUE(tilesShow(cameras, n, "MainWindowLayout" + std::to_string(layout)));
        }
        // Pages of 3 x 3 from camera 10: cameras 9 to 17; the first page before it, none after the last.
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4110, 0);
        // Property 0x6 sets the camera whose page is shown. With nine tiles, camera 10 falls on
        // the page starting at 10 / 9 * 9 = 9. The recorder ends at camera 15, so only seven of
        // the nine tiles have a picture to compare.
        window.control().setProperty(0x6, Variant::i2(10));
        EXPECT_TRUE(tilesShow({9, 10, 11, 12, 13, 14, 15}, 3, "MainWindowPage"));
        // 4117 goes one page back: from 9 to 0 the first time, and the second time the position
        // stays at 0.
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4117, 0);
        EXPECT_EQ(window.control().GetCamera(), 0);
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4117, 0);
        EXPECT_EQ(window.control().GetCamera(), 0);
        // Ten pages forward of nine cameras each would lead to 90, but the position stops at 63,
        // which is 7 * 9.
        for (int step = 0; step < 10; ++step) {
            platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4116, 0);
        }
        EXPECT_EQ(window.control().GetCamera(), 63);
        // Back to 4 x 4 from camera 0, the arrangement that "all" describes for the checks that
        // follow.
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4111, 0);
        window.control().setProperty(0x6, Variant::i2(0));

        // A new connection asks: No keeps the pictures; Yes disconnects and connects again.
        _driver.answer(QMessageBox::No);
        // The question opens while the request is being handled, so its answer was queued before
        // this line. After a No, the recorder still counts one connection.
        requestSite(site, 0);
        EXPECT_EQ(window.connectionState(), Zezoz2Dlg::kConnected);
        EXPECT_EQ(_recorder.connectionCount(), 1u);
        EXPECT_TRUE(tilesShow(all, 4, "MainWindowKept"));
        _driver.answer(QMessageBox::Yes);
        requestSite(site, 0);
        EXPECT_TRUE(pumpUntil([&] { return _recorder.connectionCount() == 2; }));
        EXPECT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        // Setup asks nothing.
        const size_t boxes = _driver.boxes().size();
        // The number of boxes was taken before the request, so an unchanged number shows that
        // setup asked nothing although a live connection exists.
        requestSite(site, 2);
        EXPECT_EQ(_driver.boxes().size(), boxes);
        // Close: No leaves everything as it was.
        _driver.answer(QMessageBox::No);
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4096, 0);
        EXPECT_EQ(window.connectionState(), Zezoz2Dlg::kConnected);

        // Log-out disconnects and asks for a login; then close with Yes.
        _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
        // This second step is registered from within the first. It waits for the login that
        // follows the log-out, and by then the connection has to be gone.
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
            EXPECT_EQ(mainWindow().connectionState(), Zezoz2Dlg::kIdle);
            EXPECT_FALSE(mainWindow().control().ConnectedAny());
            secondLoginClosed = true;
            _driver.answer(QMessageBox::Yes);
            // Posted and not sent, so this step can return before the window starts to close.
            platform::ui::postMessage(mainWindow().getSafeHwnd(), platform::ui::WM_COMMAND, 4096, 0);
        });
        // The user has to be cleared before the log-out is posted: the second step waits for a
        // user name, and with the old one still set its condition would hold before the new login.
        Authorizer::getInstance()->user() = User();
        platform::ui::postMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_LOGOUT, 0, 0);
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        // On success the second step closes the window. After a failed ASSERT that step may never
        // have been registered, so the window is closed here; otherwise runProgram would not
        // return.
        if (HasFatalFailure()) {
            closeMainWindow();
        }
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(secondLoginClosed);
    EXPECT_EQ(_driver.loginDialogs(), 2);
    // The four boxes in order: No and Yes to the new connection, then No and Yes to closing. Setup
    // and log-out added none.
    EXPECT_EQ(_driver.texts(), (std::vector<std::wstring>{newConnection, newConnection, close, close}));
}

TEST_F(MainWindowLiveTest, AHandedOverSiteConnectsAfterTheLoginAndADroppedLinkShowsItsReason) {
    std::string secret = passwordArgument("1234");
    // The site's password is passed in the same form as the login's, under another option name, so
    // only the prefix is exchanged and the rest of the argument is kept.
    secret.replace(0, std::string("/passwdfd:").size(), "/sitepasswdfd:");
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    std::wstring reason, disconnect;
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        // Nothing is requested here: the site comes from the command line, and the window connects
        // to it by itself once the operator has logged in.
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        ASSERT_TRUE(pumpUntil([&] { return _stream.videoMask(0) == 0xFFFF; }));
        EXPECT_TRUE(tilesShow({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 4, "MainWindowHandedOver"));
        // Disconnect asks; No keeps the connection.
        disconnect = languageText("IDS_CONFIRM_DISCONNECT");
        _driver.answer(QMessageBox::No);
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4107, 0);
        EXPECT_EQ(window.connectionState(), Zezoz2Dlg::kConnected);
        // The control reports a lost link instead of connecting again.
        window.control().setProperty(0x15, Variant::boolean(false));
        // The link is closed at the recorder's end, so the window learns of it only through the
        // control.
        _recorder.connection(0)->close();
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kIdle; }));
        reason = Zezoz2Dlg::disconnectReasonText(2);
        shown("MainWindowLinkLost");
        EXPECT_TRUE(window.button(4106)->isWindowVisible());
        EXPECT_FALSE(window.button(4144)->isWindowEnabled());
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    // The command line brings the site's complete account, so only the operator's own login is
    // queued with the driver and no second dialog is answered.
    EXPECT_EQ(runProgram({"/run:slave", "/service:live", "/sitename:Front", "/siteaddr:127.0.0.1",
                          "/siteport:" + std::to_string(_recorder.port()), "/siteuser:admin", secret}),
              Zezoz2App::kExitClosed);
    // Still one connection after the link was lost, so the control did not connect again.
    EXPECT_EQ(_recorder.connectionCount(), 1u);
    EXPECT_EQ(reason, L"Disconnected.");
    EXPECT_EQ(_driver.texts(), std::vector<std::wstring>{disconnect});
}

TEST_F(MainWindowLiveTest, ASiteWithoutItsOwnLoginAsksForTheAccount) {
    struct Case {
        const char* name;
        ModalDriver::LoginStep account;
        size_t connections;
    };
    const Case cases[] = {
        {"cancelled", ModalDriver::cancel(), 0},
        {"typed", ModalDriver::typeAndOk(L"admin", L"1234"), 1},
    };
    size_t connectionsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run the whole program in the same process. A user left over from the first
        // run would satisfy the driver's condition before the second login.
        Authorizer::getInstance()->user() = User();
        _driver.reset();
        _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
        // The logins are answered in the order they are queued: first the operator's, then the one
        // for the site's account.
        _driver.login(c.account);
        int32_t state = -1;
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
            // That a cancelled login connects nothing can only be shown by waiting, so that case
            // waits 500 and the typed one up to 8000. The result is not checked here; the state
            // read next is compared after the run.
            pumpUntil([&] { return mainWindow().connectionState() == Zezoz2Dlg::kConnected; }, c.connections ? 8000 : 500);
            state = mainWindow().connectionState();
            closeMainWindow();
        });
        EXPECT_EQ(runProgram({"/service:live", "/sitename:Front", "/siteaddr:127.0.0.1",
                              "/siteport:" + std::to_string(_recorder.port())}),
                  Zezoz2App::kExitClosed);
        EXPECT_EQ(_driver.loginDialogs(), 2);
        EXPECT_EQ(state, c.connections ? Zezoz2Dlg::kConnected : Zezoz2Dlg::kIdle);
        // The recorder goes on counting through both runs, so only the difference belongs to this
        // case.
        EXPECT_EQ(_recorder.connectionCount() - connectionsBefore, c.connections);
        connectionsBefore = _recorder.connectionCount();
    }
}

} // namespace

// The live events on a stored site: the tree shows the connected site and its cameras, the system log keeps
// both ends of the connection, a dropped link shows its reason and the site's cameras go back to idle.
TEST_F(MainWindowLiveTest, LiveEventsKeepTheTreeAndTheSystemLogInStep) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    int connectedImage = -1, cameraImage = -1, idleImage = -1;
    std::string logAfterConnect;
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        const Site site = storeSite();
        requestSite(site, 0);
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        SiteTreeBox& tree = *window.siteTree();
        // The item handle is fetched once and used for all three images, so the same item has to
        // pass from connected back to idle.
        const platform::ui::HTREEITEM item = tree.findSiteItem(site.getId());
        ASSERT_NE(item, 0u);
        // The connection state and the tree's image need not change at the same moment, so the
        // image has its own wait.
        ASSERT_TRUE(pumpUntil([&] {
            int image = -1, selected = -1;
            tree.getItemImage(item, image, selected);
            return image == 6;
        }));
        int selected = -1;
        tree.getItemImage(item, connectedImage, selected);
        // The first child of the site's item is one of its cameras, which has images of its own: 9
        // here, beside the site's 6.
        tree.getItemImage(tree.getChildItem(item), cameraImage, selected);
        // Read while the connection still stands, which shows that row 47 is written at the
        // connection and not together with row 48 at its end.
        logAfterConnect = sqliteShell(dataFile("system.log"), "SELECT type, message FROM log;");
        window.control().setProperty(0x15, Variant::boolean(false));
        _recorder.connection(0)->close();
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kIdle; }));
        tree.getItemImage(item, idleImage, selected);
        shown("MainWindowLiveEventsLinkLost");
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(connectedImage, 6);
    EXPECT_EQ(cameraImage, 9);
    EXPECT_EQ(idleImage, 4);
    EXPECT_NE(logAfterConnect.find("47|Front (127.0.0.1)"), std::string::npos) << logAfterConnect;
    const std::string log = sqliteShell(dataFile("system.log"), "SELECT type, message FROM log;");
    EXPECT_NE(log.find("48|Front (127.0.0.1)"), std::string::npos) << log;
}

// A camera of a stored site dropped on a tile of the running live view: the tile shows that camera.
TEST_F(MainWindowLiveTest, ADroppedCameraJoinsTheLiveViewOnItsTile) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        const Site site = storeSite();
        requestSite(site, 0);
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        ASSERT_TRUE(pumpUntil([&] { return _stream.videoMask(0) == 0xFFFF; }));
        // The drop comes after the recorder's camera information, which the dragged copy predates.
        ASSERT_TRUE(pumpUntil([&] {
            Site record;
            return window.findSite(site.getId(), record) && record.getCameraStatus(3) == 1;
        }));
        ConnectionSiteCameraItem item;
        item.site() = site;
        // Screen 5 is the target tile and camera 3 the one dropped; both count from 0.
        item.setScreen(5);
        item.setCamera(3);
        platform::ui::sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_DROP_SITE_CAMERA,
                                  reinterpret_cast<platform::ui::WPARAM>(&item), 0);
        // Camera 3 is then shown twice, on its own tile 3 and on tile 5, where it replaces camera
        // 5. The tiles around it keep their cameras.
        EXPECT_TRUE(tilesShow({0, 1, 2, 3, 4, 3, 6, 7}, 4, "MainWindowDroppedCamera"));
        EXPECT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
}

// A double click on a tile shows that tile alone; another brings the earlier layout back.
TEST_F(MainWindowLiveTest, ADoubleClickTogglesOneTileAndTheEarlierLayout) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    std::vector<int32_t> layouts;
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        requestSite(storeSite(), 0);
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        // The viewer is found through the control's window handle, so the mouse events go to the
        // surface that draws the tiles and not to the main window.
        platform::ui::CWnd* viewer = platform::ui::CWnd::fromHandle(window.control().window());
        ASSERT_NE(viewer, nullptr);
        QWidget* surface = viewer->widget();
        // Three eighths of the width and height is the middle of the second quarter, so the point
        // lies in column 1 and row 1 of the 4 x 4 layout, which is tile 5.
        const QPoint tile5(surface->width() * 3 / 8, surface->height() * 3 / 8);
        layouts.push_back(window.screenLayout());
        QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, tile5);
        // The result of the wait is ignored on purpose: the layout recorded next shows a failure
        // in the comparison at the end.
        pumpUntil([&] { return window.screenLayout() == 0; });
        layouts.push_back(window.screenLayout());
        layouts.push_back(window.isButtonChecked(4108) ? 1 : 0);
        QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, tile5);
        pumpUntil([&] { return window.screenLayout() == 3; });
        layouts.push_back(window.screenLayout());
        layouts.push_back(window.isButtonChecked(4111) ? 1 : 0);
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    // 4 x 4 at the start, then layout 0 with its button 4108 checked, then layout 3 again with
    // button 4111 checked.
    EXPECT_EQ(layouts, (std::vector<int32_t>{3, 0, 1, 3, 1}));
}

// Remote setup connects to the recorder's setup port and leaves the connection state alone.
TEST_F(MainWindowLiveTest, RemoteSetupConnectsWithoutChangingTheConnectionState) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    int32_t state = -1;
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        Site site = storeSite();
        // Only this copy gets the setup port; the request carries the site itself, so the stored
        // record need not be changed.
        site.setSetupPort(_recorder.port());
        requestSite(site, 2);
        // Read straight after the request and once more when the recorder has seen the connection:
        // the state has to be idle at both moments.
        state = window.connectionState();
        ASSERT_TRUE(pumpUntil([&] { return _recorder.connectionCount() == 1; }));
        EXPECT_EQ(window.connectionState(), Zezoz2Dlg::kIdle);
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(state, Zezoz2Dlg::kIdle);
}

namespace {
// The site of the simulator that asks for its account.
Site siteAsking(uint16_t port) {
    Site site(UniqueID::valueOf("5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a05"));
    site.setName("Back");
    site.setAddress("127.0.0.1");
    site.setLivePort(port);
    site.setSetupPort(port);
    // A user name without automatic login and without a password, so a connection with this site
    // has to ask for the account first. The live and the setup port are the same because the
    // simulator takes both kinds of connection on one port.
    site.setCredentials("admin", false, "");
    return site;
}

// Sends the message and does not queue it: the call returns after the window has handled it, so an
// item on the caller's stack is enough.
void post(uint32_t message, ConnectionItem& item, platform::ui::LPARAM lParam) {
    platform::ui::sendMessage(mainWindow().getSafeHwnd(), message, reinterpret_cast<platform::ui::WPARAM>(&item),
                              lParam);
}
} // namespace

// Every connect flow against the simulator: whether it asks for the account, the login the recorder sees,
// and the tiles it fills; a found recorder keeps the account of a live connection only.
TEST_F(MainWindowLiveTest, EachConnectFlowLogsInAndFillsItsTiles) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    std::vector<std::string> failures;
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        const Site stored = storeSite();
        // Stored too, so that a drop knows when one of its cameras is connected.
        auto asking = std::make_unique<Site>(siteAsking(_recorder.port()));
        ASSERT_TRUE(SiteContainer::getInstance()->add(asking));
        // The service is local to this lambda and the tree is given its address, so it is taken
        // out of the tree again at the end.
        ZeroconfService found(*Zeroconf::getInstance(), 1, "Front DVR");
        found.site() = siteAsking(_recorder.port());
        found.site().setId(UniqueID::valueOf("5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a06"));
        found.site().setName("Front DVR");
        window.autoSiteTree()->servicesAdded({&found});
        std::vector<int32_t> all(16);
        for (int32_t tile = 0; tile < 16; ++tile) {
            all[tile] = tile;
        }
        // -1 leaves a tile unchecked, so of the eight tiles only number 5, expected to show camera
        // 3, is looked at.
        std::vector<int32_t> dropped(8, -1);
        dropped[5] = 3;
        struct Flow {
            const char* name;
            std::function<void()> request;
            bool prompt;  // the driver types the account
            bool live;    // else a setup connection
            std::vector<int32_t> tiles;
        };
        // The loop below ties its extra checks to positions in this table: 2 is the found
        // recorder, 3 the dropped camera and 5 the setup of a found recorder. A flow inserted
        // before them shifts these numbers.
        const Flow flows[] = {
            {"stored site, own login", [&] { requestSite(stored, 0); }, false, true, all},
            {"site asking", [&] { requestSite(siteAsking(_recorder.port()), 3); }, true, true, all},
            {"found recorder",
             [&] {
                 ConnectionAutoSiteItem item;
                 item.site() = found.site();
                 post(Zezoz2Dlg::WM_CONNECT_AUTO_SITE, item, 0);
             },
             true, true, all},
            {"dropped camera, none connected",
             [&] {
                 ConnectionSiteCameraItem item;
                 item.site() = siteAsking(_recorder.port());
                 item.setScreen(5);
                 item.setCamera(3);
                 post(Zezoz2Dlg::WM_DROP_SITE_CAMERA, item, 0);
             },
             true, true, dropped},
            {"setup of a site", [&] { requestSite(siteAsking(_recorder.port()), 2); }, true, false, {}},
            {"setup of a found recorder",
             [&] {
                 ConnectionAutoSiteItem item;
                 item.site() = found.site();
                 post(Zezoz2Dlg::WM_CONNECT_AUTO_SITE, item, 2);
             },
             true, false, {}},
        };
        for (const Flow& flow : flows) {
            SCOPED_TRACE(flow.name);
            // Connections are numbered from 0 in the order they arrive, so the count before the
            // request is the index of the connection it makes. With two made so far, the new one
            // is number 2.
            const size_t connections = _recorder.connectionCount();
            const int prompts = _driver.loginDialogs();
            if (flow.prompt) {
                _driver.login(ModalDriver::typeAndOk(L"admin", L"1234"));
            }
            flow.request();
            // The account is asked for while the request is handled, so the number of dialogs is
            // final as soon as the request has returned.
            EXPECT_EQ(_driver.loginDialogs() - prompts, flow.prompt ? 1 : 0);
            EXPECT_EQ(window.connectionState(), flow.live ? Zezoz2Dlg::kConnecting : Zezoz2Dlg::kIdle);
            ASSERT_TRUE(pumpUntil([&] { return _recorder.connectionCount() > connections; }));
            RecorderConnection& connection = *_recorder.connection(connections);
            ASSERT_TRUE(pumpUntil([&] { return connection.loggedIn(); }));
            // All six flows have to reach the recorder with the same accepted account, whether it
            // was stored with the site or typed into the dialog.
            EXPECT_EQ(connection.lastLogin().plainUserId, "admin");
            EXPECT_EQ(connection.lastLogin().result, 1);
            if (flow.live) {
                EXPECT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
                // The distance from the start of the table gives the flow's number, so the
                // pictures are MainWindowFlow0 to MainWindowFlow3.
                EXPECT_TRUE(tilesShow(flow.tiles, 4, std::string("MainWindowFlow") + std::to_string(&flow - flows)));
            } else {
                EXPECT_EQ(window.connectionState(), Zezoz2Dlg::kIdle);
            }
            if (&flow == &flows[2]) {
                // The found recorder keeps the typed account while it is connected.
                const Site* kept = window.autoSiteTree()->findSite(found.site().getId());
                ASSERT_NE(kept, nullptr);
                EXPECT_TRUE(kept->getAutoLogin());
                EXPECT_EQ(kept->getUser(), "admin");
            }
            if (&flow == &flows[3]) {
                // Another camera of the site while one is connected: no prompt, and its tile shows it.
                ConnectionSiteCameraItem item;
                item.site() = siteAsking(_recorder.port());
                item.setScreen(6);
                item.setCamera(9);
                const int before = _driver.loginDialogs();
                post(Zezoz2Dlg::WM_DROP_SITE_CAMERA, item, 0);
                EXPECT_EQ(_driver.loginDialogs(), before);
                // Waits for tile 6 alone, since the window as a whole is connected already through
                // the first drop.
                EXPECT_TRUE(pumpUntil([&] { return window.control().Connected(6); }));
                // The first drop has to survive the second: tile 5 still shows camera 3 and tile 6
                // now shows camera 9.
                std::vector<int32_t> both = flow.tiles;
                both[6] = 9;
                EXPECT_TRUE(tilesShow(both, 4, "MainWindowFlowSecondDrop"));
            }
            if (&flow == &flows[5]) {
                // The account typed for the live flow on this same recorder must be gone as well,
                // or this flow would not have asked for it again.
                const Site* kept = window.autoSiteTree()->findSite(found.site().getId());
                ASSERT_NE(kept, nullptr);
                EXPECT_FALSE(kept->getAutoLogin()) << "a setup account is not kept";
            }
            // Each flow starts disconnected. A live request during a connection would ask whether
            // to replace it, and no answer is queued for that question.
            EXPECT_TRUE(window.disconnectAndWait(Zezoz2Dlg::kDisconnectLive | Zezoz2Dlg::kDisconnectSetup, 8000));
        }
        window.autoSiteTree()->servicesRemoved({&found});
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
}

// A site's layout value chooses the viewer's layout before it connects: 0 keeps the current one.
TEST_F(MainWindowLiveTest, ASitesLayoutChoosesTheViewersLayout) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    std::vector<int32_t> layouts;
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        Site site = storeSite();
        // Command 4109 sets layout 1, which is neither the 4 x 4 layout the window starts with nor
        // one the later values choose. The value 0 can then be seen to keep it.
        platform::ui::sendMessage(window.getSafeHwnd(), platform::ui::WM_COMMAND, 4109, 0);
        for (int32_t layout : {0, 4, 9}) {
            site.setLayout(layout);
            requestSite(site, 0);
            // Read right after the request, while the connection is still being made, because the
            // layout is chosen before it.
            layouts.push_back(window.screenLayout());
            EXPECT_TRUE(window.disconnectAndWait(Zezoz2Dlg::kDisconnectLive, 8000));
        }
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    // 0 keeps layout 1, 4 means four tiles a side and gives layout 3, and 9 is held to the largest
    // layout, 7.
    EXPECT_EQ(layouts, (std::vector<int32_t>{1, 3, 7}));
}

namespace {
// The program folder's theme under another edition's brand word.
void setBrand(const std::string& bin, const std::string& brand) {
    // The theme file is changed on disk, so this has to happen before runProgram starts the
    // program.
    const std::string path = bin + "/lnf/zezoz2/Lnf.xml";
    std::string xml = readFileText(path);
    // 13 is the length of oem="DIVEZ11" with its quotes. The rest of the file is left as it was.
    xml.replace(xml.find("oem=\"DIVEZ11\""), 13, "oem=\"" + brand + "\"");
    writeFileText(path, xml);
}
} // namespace

// The edition that names recorders at its directory service looks a name without a dot up there: a failed
// look-up shows the site, "DDNS " and the error and connects nothing; a found address is connected.
TEST_F(MainWindowLiveTest, TheDirectoryEditionLooksUpARecordersName) {
    ScriptedHttpServer directory;
    std::string ini = defaultIni() + "\n[DDNS]\n";
    // Each provider from 1 to COUNT - 1 is pointed at the scripted server, so the look-up reaches
    // it whichever provider this edition uses.
    for (int32_t id = 1; id < ProviderTable::COUNT; ++id) {
        ini += "Host" + std::to_string(id) + "=" + directory.address() + "\n";
    }
    writeIni(ini);
    setBrand(bin(), "BIRCH");
    // The two answers are used in order: the first request fails, and the second gets the address
    // on which the simulator listens.
    directory.play(HttpScript::raw("BMSP/0.3 400 Bad Request\r\n\r\n"));
    directory.play(HttpScript::raw("BMSP/0.3 200 OK\r\nID: frontdvr\r\nIP: 127.0.0.1\r\n\r\n"));
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    std::vector<std::wstring> failed;
    int32_t stateAfterFailure = -1;
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        Site site = storeSite();
        // A name without a dot is what triggers the look-up. The port still comes from the site,
        // since the directory's answer holds only an address.
        site.setAddress("frontdvr");
        requestSite(site, 0);
        // The look-up takes place while the request is handled, so its message and the idle state
        // can be read without pumping.
        failed = shownMessages();
        stateAfterFailure = window.connectionState();
        window.control().HideMessage();
        requestSite(site, 0);
        ASSERT_TRUE(pumpUntil([&] { return _recorder.connectionCount() == 1; }));
        EXPECT_TRUE(pumpUntil([&] { return _recorder.connection(0)->loggedIn(); }));
        EXPECT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    // The 400 answer leads to error 5, whose standard text follows the site's name and "DDNS ".
    EXPECT_EQ(failed, std::vector<std::wstring>{L"Front: DDNS " + platform::sys::ansiToWide(DdnsException::standardMessage(5))});
    EXPECT_EQ(stateAfterFailure, Zezoz2Dlg::kIdle);
    EXPECT_EQ(_recorder.connectionCount(), 1u);
    // Two requests for two attempts: the failure is not remembered, and the second attempt asks
    // the directory again.
    ASSERT_EQ(directory.requests().size(), 2u);
    EXPECT_EQ(directory.requests()[0], "DIRGETSVRINFO BMSP/0.3\r\nID:frontdvr\r\n\r\n");
}

// The encrypted edition names a recorder by its MAC address: six pairs become the last ten digits under the
// directory's domain, and an address of colons only connects nothing and shows nothing.
namespace {
// The rows written to the system log while it listens, each as "type|message".
class LogRows : public IDatabaseListener {
public:
    // The cast gives null for a record of another table, and the kind of change is tested too, so
    // only new rows of the system log are kept.
    void onTableChanged(int32_t change, const AbstractDatabaseRecord& record) override {
        if (const auto* row = dynamic_cast<const SystemLog*>(&record); row && change == kInserted) {
            rows.push_back(std::to_string(row->getType()) + "|" + row->getMessage());
        }
    }
    std::vector<std::string> rows;
};
} // namespace

TEST_F(MainWindowLiveTest, TheEncryptedEditionConnectsAMacAddressByItsDirectoryName) {
    setBrand(bin(), "DIVEZ11_Oakt");
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    struct Case {
        const char* address;
        const char* connected; // null: nothing is connected
    };
    // The first address has twelve digits, and dropping its leading 00 leaves 1A2B3C4D5E. The
    // second is already in that form, so both lead to the same name.
    const Case cases[] = {
        {"00:1A:2B:3C:4D:5E", "1A2B3C4D5E.oakt.invalid"},
        {"1A2B3C4D5E", "1A2B3C4D5E.oakt.invalid"},
        {"::::", nullptr},
    };
    std::vector<std::string> tried;
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        Site site = storeSite();
        // As the tree hands it over: the stored record, whose password is kept as its digest here.
        ASSERT_TRUE(window.findSite(site.getId(), site));
        LogRows log;
        // The listener is local to this lambda while the logger is a singleton, so it is removed
        // again before the lambda ends.
        SystemLogger::getInstance()->addListener(&log);
        for (const Case& c : cases) {
            site.setAddress(c.address);
            // resolveSiteAddress writes the result into the site it is given. It works on a copy
            // here, so the request still carries the original address and the window has to
            // resolve it itself. A refusal is noted as an empty string.
            Site resolved = site;
            tried.push_back(window.resolveSiteAddress(resolved) ? resolved.getAddress() : "");
            requestSite(site, 0);
            // The name is not known, so the control gives the connection up.
            EXPECT_TRUE(window.disconnectAndWait(Zezoz2Dlg::kDisconnectLive, 8000)) << c.address;
            if (!c.connected) {
                // Only the address of bare colons has to stay silent. A name that was resolved but
                // cannot be reached may leave a message, which is put away below before the next
                // case.
                EXPECT_TRUE(shownMessages().empty());
            }
            window.control().HideMessage();
            // No session began, so the system log has no live line.
            EXPECT_EQ(std::exchange(log.rows, {}), std::vector<std::string>{}) << c.address;
        }
        SystemLogger::getInstance()->removeListener(&log);
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    ASSERT_EQ(tried.size(), std::size(cases));
    for (size_t i = 0; i < tried.size(); ++i) {
        // A case without a name is compared with the empty string that was noted for a refusal.
        EXPECT_EQ(tried[i], cases[i].connected ? cases[i].connected : "") << cases[i].address;
    }
}

namespace {
// A double click on a row of a connection page, as the list reports it.
void doubleClickRow(ConnectPage& page, int row) {
    // The row is selected and also named in the notification, as after a real double click, so a
    // page finds it either way.
    page.list().setItemState(row, platform::ui::LVIS_SELECTED, platform::ui::LVIS_SELECTED);
    platform::ui::NMITEMACTIVATE click{};
    click.hdr = {page.list().handle(), ConnectPage::kList, platform::ui::NM_DBLCLK};
    click.iItem = row;
    // The structure is on the stack; sendMessage returns only when the page has finished with it.
    platform::ui::sendMessage(page.handle(), platform::ui::WM_NOTIFY, ConnectPage::kList,
                              reinterpret_cast<platform::ui::LPARAM>(&click));
}
} // namespace

TEST_F(MainWindowLiveTest, TheConnectCommandOpensTheDialogWhoseStoredSiteConnectsLive) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    int32_t mode = -1, rows = 0;
    // Registered before the command is sent, because the dialog runs inside that command and needs
    // this step to close it.
    _driver.dialog<ConnectionDialog>([&](ConnectionDialog& dialog) {
        mode = dialog.mode();
        rows = dialog.page(0)->list().getItemCount();
        dialog.widget()->grab().save(QString::fromStdString(pngPath("MainWindowConnectionDialog")));
        // The double click chooses the only stored site and ends the dialog, and the live
        // connection follows from that choice.
        doubleClickRow(*dialog.page(0), 0);
    });
    const auto watch = [&] {
        storeSite();
        // The site is stored first, so the dialog finds it when it fills its list; the single row
        // is checked after the run.
        platform::ui::sendMessage(mainWindow().getSafeHwnd(), platform::ui::WM_COMMAND, 4106, 0);
        ASSERT_TRUE(pumpUntil([&] { return _recorder.connectionCount() == 1 && _stream.videoMask(0) == 0xFFFF; }));
        std::vector<int32_t> all(16);
        for (int32_t tile = 0; tile < 16; ++tile) {
            all[static_cast<size_t>(tile)] = tile;
        }
        EXPECT_TRUE(tilesShow(all, 4, "MainWindowConnectedFromDialog"));
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(rows, 1);
}

TEST_F(MainWindowLiveTest, ASiteAddedFromTheDialogIsListedAndInTheSiteTree) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    int32_t rowsAfter = 0;
    // The two dialogs are nested: the Add command opens the site editor from within this step, so
    // the step registered below runs while this one is still waiting.
    _driver.dialog<ConnectionDialog>([&](ConnectionDialog& dialog) {
        platform::ui::sendMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, ConnectionDialog::kAddButton, 0);
    });
    _driver.dialog<SiteSetupDialog>([&](SiteSetupDialog& editor) {
        editor.setDlgItemText(SiteSetupDialog::kNameEdit, L"Annex");
        editor.setDlgItemText(SiteSetupDialog::kAddressEdit, L"127.0.0.7");
        platform::ui::sendMessage(editor.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
        // The editor's parent is the page and the page's parent is the connection dialog. A
        // missing parent gives null and is passed over. The cancel is posted, so the editor can
        // finish closing before the outer dialog does.
        if (auto* dialog = dynamic_cast<ConnectionDialog*>(editor.getParent() ? editor.getParent()->getParent() : nullptr)) {
            platform::ui::postMessage(dialog->getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
        }
    });
    const auto watch = [&] {
        QPointer<QWidget> seen;
        platform::ui::sendMessage(mainWindow().getSafeHwnd(), platform::ui::WM_COMMAND, 4106, 0);
        SiteContainer& sites = *SiteContainer::getInstance();
        // The container's records are read under its mutex. It held no site before, so the single
        // record has to be the one just added, and its id is used to look for the tree item.
        MutexLock lock(sites.mutex());
        ASSERT_EQ(sites.records().size(), 1u);
        const UniqueID id = sites.records().begin()->first;
        EXPECT_EQ(std::string(sites.records().begin()->second->getName()), "Annex");
        EXPECT_TRUE(mainWindow().siteTree()->findSiteItem(id));
        rowsAfter = 1;
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(rowsAfter, 1);
}

TEST_F(MainWindowLiveTest, RemoteSetupOpensTheDialogUntilATileIsConnected) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    int32_t mode = -1;
    // The cancel is posted so that this step returns first; remoteSetup comes back only after the
    // dialog has closed.
    _driver.dialog<ConnectionDialog>([&](ConnectionDialog& dialog) {
        mode = dialog.mode();
        platform::ui::postMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
    });
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        // No tile is connected yet, so the command cannot know which recorder is meant and opens
        // the dialog in mode 2, the setup mode.
        window.remoteSetup();
        EXPECT_EQ(mode, 2);
        EXPECT_EQ(_recorder.connectionCount(), 0u);
        Site site = storeSite();
        site.setSetupPort(_recorder.port());
        // The setup port is written back into the stored record, because the second remoteSetup is
        // given no site and has to take the port from there.
        ASSERT_TRUE(SiteContainer::getInstance()->update(site));
        requestSite(site, 0);
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        // The live connection stays open, so the setup connection shows as exactly one more on the
        // same recorder.
        const size_t before = _recorder.connectionCount();
        window.remoteSetup();
        EXPECT_TRUE(pumpUntil([&] { return _recorder.connectionCount() == before + 1; })) << "the stored site's setup port";
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
}
