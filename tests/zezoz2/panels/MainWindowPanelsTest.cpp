// The real application, logged in as the default operator, with its right panel's pages on a simulated
// recorder: a held move and its stop, a labelled preset coming back, motion and alarm outputs in the
// status page, the rights that guard them, and the volume with its setting at close.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <optional>
#include <thread>

#include "fixtures/ProgramFixture.h"
#include "fixtures/PanelFixture.h"
#include "fixtures/StoredRecords.h"
#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/SiteContainer.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "protocol/PtzCommand.h"
#include "protocol/live/LivePacketType.h"
#include "support/DebugCapture.h"
#include "support/SqliteShell.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "uikit/ImageCheckButton.h"
#include "uikit/LevelBar.h"
#include "zezoz2/panels/AudioVolumeController.h"
#include "zezoz2/panels/DvrPanel.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/panels/PtzPanel.h"
#include "zezoz2/panels/PtzPresetDialogs.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

using namespace platform::ui;
using uikit_test::mouseClick;
using uikit_test::mouseMove;
using uikit_test::mousePress;
using uikit_test::mouseRelease;

namespace {

// Dereferences the pointer unchecked, so it may be called only while the main window exists, as in
// the callbacks that run after the login.
Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

// The PTZ commands (not presets) the recorder received: camera, code and argument.
std::vector<std::vector<uint8_t>> ptzCommands(RecorderConnection& connection) {
    std::vector<std::vector<uint8_t>> commands;
    // Goes through everything received on the connection so far, so the result grows during a test
    // and its size can be waited for.
    for (const ReceivedPacket& packet : connection.received()) {
        // The size is checked before the bytes are read. A body of 1, 0, 4 and PTZ_STOP gives the
        // entry 0, 4, PTZ_STOP; other PTZ messages have another first byte and are skipped.
        if (packet.type == LIVE_MESSAGE_PTZ && packet.body.size() >= 4 && packet.body[0] == 1) {
            commands.push_back({packet.body[1], packet.body[2], packet.body[3]});
        }
    }
    return commands;
}

// The alarm commands the recorder received: output and state.
std::vector<std::pair<uint8_t, bool>> alarmCommands(RecorderConnection& connection) {
    std::vector<std::pair<uint8_t, bool>> commands;
    for (const ReceivedPacket& packet : connection.received()) {
        // The third byte is not looked at, and any value but 0 in the fourth counts as on.
        if (packet.type == LIVE_MESSAGE_ALARM && packet.body.size() >= 4 && packet.body[0] == 1) {
            commands.push_back({packet.body[1], packet.body[3] != 0});
        }
    }
    return commands;
}

// A list of four alarm outputs, all off.
WireBytes alarmList() {
    WireBytes body;
    // The second byte is the number of outputs, and the loop must write as many entries as it
    // says.
    body.u8(2).u8(4);
    for (uint32_t output = 0; output < 4; ++output) {
        body.u8(1).u8(output).boolean(false).boolean(false).boolean(false).field("Alarm " + std::to_string(output), 32);
    }
    // One more entry without a name follows the four and is not part of their count.
    body.u8(1).u8(0).boolean(false).boolean(false).boolean(false).field("", 32);
    return body;
}

class MainWindowPanelsTest : public ProgramFixture {
protected:
    // The recorder is declared before the stream, so it is already built when the stream takes it.
    // The two option functions are static and need no finished fixture.
    MainWindowPanelsTest() : _recorder(config()), _stream(_recorder, options()) {}

    static RecorderConfig config() {
        RecorderConfig config;
        config.cameraCount = 16;
        return config;
    }
    static LiveStreamer::Options options() {
        LiveStreamer::Options options;
        // Each camera gets its own red: camera 0 is 0x303030, camera 7 is 0xA03030, and camera 8
        // starts again. Without the remainder camera 13 would give 0x1003030, which no longer fits
        // into 24 bits.
        options.colour = [](int32_t camera) { return 0x303030u + 0x100000u * static_cast<uint32_t>(camera % 8); };
        return options;
    }

    // Stores a site that points to the simulated recorder's port and returns a copy of it for the
    // connection. The description is set before both, as the PTZ page is expected to show it.
    Site storeSite() {
        auto site = localSite("7c2e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a02", "Yard", _recorder.port());
        site->setDescription("Loading bay");
        Site copy = *site;
        EXPECT_TRUE(SiteContainer::getInstance()->add(site));
        return copy;
    }

    // The command is sent and not posted, so a test can look at the window straight after it.
    void command(uint32_t id) { sendMessage(mainWindow().getSafeHwnd(), WM_COMMAND, id, 0); }

    RecorderSimulator _recorder;
    LiveStreamer _stream;
    ShownWindows _shown;
};

} // namespace

TEST_F(MainWindowPanelsTest, ThePagesMoveSwitchAndShowASimulatedRecorder) {
    // Prepared before runProgram, because the login dialog opens inside that call and the test
    // body cannot act then.
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    // Set at the end of the steps. A window that closes earlier would also end the program, and
    // this flag tells the two apart.
    bool done = false;
    // Runs while runProgram is still on the stack. A failed ASSERT leaves only this lambda, which
    // is why the caller looks for a fatal failure afterwards.
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        ASSERT_TRUE(window.ptzPanel() && window.dvrPanel() && window.textInPanel() && window.volumePopup());
        const Site site = storeSite();
        ConnectionSiteItem item;
        item.site() = site;
        // The message carries the address of a local object. Sending is what makes this right: the
        // item is still alive while the window handles it.
        sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE, reinterpret_cast<WPARAM>(&item), 0);
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        // The recorder has a connection to return only once the window is connected, so this
        // follows the wait.
        RecorderConnection& connection = *_recorder.connection(0);
        liverecorder::sendPacket(connection, LIVE_MESSAGE_CAMERA_INFO,
                                 WireBytes().u8(1).append(liverecorder::cameraInfo(16, true)));
        liverecorder::sendPacket(connection, LIVE_MESSAGE_ALARM, alarmList());
        // The packets arrive through the event loop. PTZ being available for camera 0 shows that
        // the camera record has been taken in.
        ASSERT_TRUE(pumpUntil([&] { return window.control().PtzAvailable(0); }));

        // What the live events' handlers will do for camera 0.
        window.refreshPtzPanel(window.control().PtzAvailable(0));
        window.refreshStatusPanel(true);
        window.refreshTextInPanel(true);
        // Two lines of one receipt: the first carries the start flag, the last the end flag.
        for (auto [text, start, end] : {std::tuple{L"RECEIPT 7", true, false}, std::tuple{L"TOTAL 9.90", false, true}}) {
            window.textInPanel()->addLine(text, start, end);
        }
        command(4120);
        command(4148);
        // Both commands are needed to get here; the checks below tell which of the pages is in
        // front.
        ASSERT_EQ(window.rightPage(), 1);
        EXPECT_TRUE(window.ptzPanel()->isWindowVisible());
        EXPECT_FALSE(window.dvrPanel()->isWindowVisible());
        EXPECT_EQ(window.ptzPanel()->siteInfo().siteName, L"Yard");
        EXPECT_EQ(window.ptzPanel()->siteInfo().description, L"Loading bay");
        // The number before the dot counts from 1, while the name comes from the recorder's
        // record, which counts from 0.
        EXPECT_EQ(window.ptzPanel()->siteInfo().cameraTitle, L"1.CAM 0");
        window.widget()->grab().save(QString::fromStdString(pngPath("MainWindowPtzPage")));

        // Holding "right" for half a second: one continue, then one stop.
        PtzButton& right = *window.ptzPanel()->button(289);
        // A disabled button would ignore the mouse, and the failure would show only as a wait for
        // a command that runs out.
        ASSERT_TRUE(right.isWindowEnabled());
        mouseMove(right, QPoint(4, 4));
        mousePress(right, QPoint(4, 4));
        ASSERT_TRUE(pumpUntil([&] { return ptzCommands(connection).size() == 1; }));
        // Events are handled during this wait with the button still down. A repeated command would
        // be recorded and spoil the count of two expected after the release.
        QTest::qWait(300);
        mouseRelease(right, QPoint(4, 4));
        ASSERT_TRUE(pumpUntil([&] { return ptzCommands(connection).size() == 2; }));
        // Both entries have camera 0 and code 4. Only the last byte tells the start of the move
        // from its stop.
        const std::vector<std::vector<uint8_t>> moves = {{0, 4, PTZ_CONTINUOUS}, {0, 4, PTZ_STOP}};
        EXPECT_EQ(ptzCommands(connection), moves);

        // Preset 3 stored as "Gate" comes back from the recorder in the move menu.
        pickMenuItem(_shown, L"3.");
        // This answer and the menu choice above are registered before the mouse press, since the
        // menu and the dialog open while the press and release are handled.
        _shown.when<PtzPresetLabelDialog>([](PtzPresetLabelDialog& dialog) {
            QTest::keyClicks(dialog.getDlgItem(PtzPresetLabelDialog::kLabelEdit)->widget(), "Gate");
            sendMessage(dialog.getSafeHwnd(), WM_COMMAND, IDOK, 0);
        });
        mousePress(*window.ptzPanel()->button(302), QPoint(4, 4));
        mouseRelease(*window.ptzPanel()->button(302), QPoint(4, 4));
        // Preset 3 is at index 2. The wait reads the labels from the control, so the next menu is
        // opened only once the stored label is there.
        ASSERT_TRUE(pumpUntil([&] { return window.control().GetLivePtzPresetLabels(0, 16)[2] == L"Gate"; }));
        std::vector<std::wstring> offered;
        // Also collects the texts of the menu's items, which are checked once the menu has closed.
        pickMenuItem(_shown, L"3.Gate", &offered);
        mousePress(*window.ptzPanel()->button(303), QPoint(4, 4));
        mouseRelease(*window.ptzPanel()->button(303), QPoint(4, 4));
        // Guards the access to index 2 below.
        ASSERT_GE(offered.size(), 3u);
        EXPECT_EQ(offered[2], L"3.Gate");

        // Motion on camera 2 shows in the status page within two seconds.
        command(4149);
        ASSERT_TRUE(window.dvrPanel()->isWindowVisible());
        liverecorder::sendPacket(connection, LIVE_MESSAGE_EVENT, WireBytes().u8(2).append(liverecorder::maskEvent(1u << 2)));
        // The page takes the new motion state when it next asks for the status. Its timer does
        // that about once a second, so two seconds leave room for one full turn.
        EXPECT_TRUE(pumpUntil([&] {
            return window.dvrPanel()->indicator(DvrPanel::kMotion, 2).getState() == DvrStatusIndicator::kOn;
        }, 2000));
        // Lets the window paint the new state before it is grabbed.
        pumpMessages();
        const QImage status = window.widget()->grab().toImage();
        status.save(QString::fromStdString(pngPath("MainWindowStatusPage")));
        // The picture is of the whole window, so the place of the page has to be added. Inside the
        // page row 2 is sampled at 245, 199, from 147 + 42 + 10.
        const CRect page = window.childRect(*window.dvrPanel());
        const QColor motion = status.pixelColor(page.left + 235 + 10, page.top + 147 + 21 * 2 + 10);
        EXPECT_TRUE(uikit_test::near(motion, QColor(240, 150, 40), 24)) << motion.name().toStdString();

        // Alarm output 1 switched on at the recorder, then checked by the next status.
        ImageCheckButton& output = *window.dvrPanel()->alarmButton(1);
        // The button is enabled only once a status has told the page how many alarm outputs there
        // are.
        ASSERT_TRUE(pumpUntil([&] { return output.isWindowEnabled(); }));
        mouseMove(output, QPoint(3, 3));
        mouseClick(output, QPoint(3, 3));
        ASSERT_TRUE(pumpUntil([&] { return !alarmCommands(connection).empty(); }));
        EXPECT_EQ(alarmCommands(connection), (std::vector<std::pair<uint8_t, bool>>{{1, true}}));
        // The click itself does not check the button. The recorder has to take the command and a
        // later status has to report the output as on.
        EXPECT_TRUE(pumpUntil([&] { return output.isChecked(); }));

        // A user without the alarm right: indicators, no reset, and 0x517 refused.
        User& user = Authorizer::getInstance()->user();
        // Kept so that the full rights can be put back after this part.
        const uint32_t rights = user.getAuthority();
        user.setAuthority(rights & ~Zezoz2Dlg::kAlarmRight);
        // Cleared and filled again, so that the page is set up under the changed rights.
        window.refreshStatusPanel(false);
        window.refreshStatusPanel(true);
        EXPECT_FALSE(output.isWindowVisible());
        EXPECT_TRUE(window.dvrPanel()->indicator(DvrPanel::kAlarm, 1).isWindowVisible());
        EXPECT_FALSE(window.dvrPanel()->resetButton()->isWindowEnabled());
        {
            DebugCapture capture;
            // Sent straight to the window and not through the hidden button. This shows that the
            // handler refuses by itself, and the capture reads the refusal from the debug output.
            sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_ALARM_OUTPUT, 0, 1);
            sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_RESET_ALARMS, 0, 0);
            EXPECT_TRUE(capture.contains("message 0x517 refused"));
            EXPECT_TRUE(capture.contains("message 0x518 refused"));
        }
        // The remaining steps and the close run as the same user, with the rights it had at the
        // login.
        user.setAuthority(rights);

        // The level bar at 80, then mute: the control's properties and the listener's gain follow.
        command(4101);
        AudioVolumeController& popup = *window.volumePopup();
        ASSERT_TRUE(popup.isWindowVisible());
        QWidget* bar = popup.levelBar()->widget();
        // End sets 100 whatever the level was before, and two page downs of 10 each make it 80.
        QTest::keyClick(bar, Qt::Key_End);
        QTest::keyClick(bar, Qt::Key_PageDown);
        QTest::keyClick(bar, Qt::Key_PageDown);
        pumpMessages();
        EXPECT_EQ(window.control().AudioVolume(), 80);
        ALfloat gain = 0;
        alGetListenerf(AL_GAIN, &gain);
        // The level of 80 arrives at OpenAL as a gain of 1.6, above its neutral gain of 1.
        EXPECT_FLOAT_EQ(gain, 1.6f);
        mouseMove(*popup.muteButton(), QPoint(3, 3));
        mouseClick(*popup.muteButton(), QPoint(3, 3));
        pumpMessages();
        EXPECT_TRUE(window.control().AudioMuted());
        // The main window has two buttons in this role, 4101 for sound and 4102 for muted, and
        // muting swaps them.
        EXPECT_TRUE(window.button(4102)->isWindowVisible());
        EXPECT_FALSE(window.button(4101)->isWindowVisible());
        done = true;
        // The answer to the question at closing is prepared first. The close itself is posted, so
        // that this lambda returns before the window handles it.
        _driver.answer(QMessageBox::Yes);
        postMessage(window.getSafeHwnd(), WM_COMMAND, Zezoz2Dlg::kCloseCommand, 0);
    };
    // The condition is that a user is logged in, which holds only after the login dialog was
    // accepted. The steps run after that.
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [&] {
        watch();
        // After a failed ASSERT the steps never reached their own close command. Without this one
        // runProgram would go on waiting for the window.
        if (HasFatalFailure()) {
            closeMainWindow();
        }
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_TRUE(done);
    // Read once the program has ended. The level of 80 is stored although the sound is muted, and
    // the flag is stored beside it.
    EXPECT_EQ(sqliteShell(dataFile("setup.db"), "SELECT value FROM setup WHERE key='app/AudioVolume';"), "80\n");
    EXPECT_EQ(sqliteShell(dataFile("setup.db"), "SELECT value FROM setup WHERE key='app/AudioMuted';"), "1\n");
}

TEST_F(MainWindowPanelsTest, ARecorderThatIsNotStoredShowsAsAutoDetected) {
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        // The site is built here with an identifier of its own and never added to the container.
        // That is what makes the pages describe it as detected.
        Site site(UniqueID::valueOf("7c2e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a03"));
        site.setName("Found");
        site.setAddress("127.0.0.1");
        site.setLivePort(_recorder.port());
        site.setCameraCount(16);
        site.setCredentials("admin", true, "1234");
        ConnectionSiteItem item;
        item.site() = site;
        sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE, reinterpret_cast<WPARAM>(&item), 0);
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        // Taken before the refreshes and compared after them, to show that displaying an unknown
        // recorder does not store it.
        const int32_t sites = SiteContainer::getInstance()->rowCount();
        window.refreshPtzPanel(true);
        window.refreshStatusPanel(true);
        window.refreshTextInPanel(true);
        // Looked up by its key, so the check does not depend on the language the program runs in.
        const std::wstring detected = languageText("IDS_AUTO_DETECTION");
        EXPECT_EQ(window.ptzPanel()->siteInfo().siteName, L"Found");
        EXPECT_EQ(window.ptzPanel()->siteInfo().description, detected);
        EXPECT_EQ(window.dvrPanel()->dvrInfo().description, detected);
        EXPECT_EQ(window.dvrPanel()->dvrInfo().version, L"N/A");
        // Guards index 15. This test sends no camera record, so the titles are made from the
        // number of the camera, counted from 1.
        ASSERT_EQ(window.dvrPanel()->dvrInfo().cameraTitles.size(), 16u);
        EXPECT_EQ(window.dvrPanel()->dvrInfo().cameraTitles[15], L"CAM16");
        EXPECT_EQ(window.textInPanel()->siteInfo().description, detected);
        EXPECT_EQ(window.textInPanel()->siteInfo().address, L"127.0.0.1");
        EXPECT_EQ(SiteContainer::getInstance()->rowCount(), sites) << "the refreshes write no site";
        // Cleared again when the camera is gone.
        window.refreshStatusPanel(false);
        window.refreshTextInPanel(false);
        EXPECT_TRUE(window.dvrPanel()->dvrInfo().siteName.empty());
        EXPECT_TRUE(window.textInPanel()->siteInfo().siteName.empty());
        // Clearing the page also disables it.
        EXPECT_FALSE(window.dvrPanel()->isWindowEnabled());
        closeMainWindow();
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, watch);
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
}

namespace {
// A recorder of four cameras, stored as a site of sixteen: tiles 4 to 15 hold no camera of it. It sends
// its cameras' record (with PTZ) after the login, or none.
class MainWindowInfoBoxTest : public ProgramFixture {
protected:
    MainWindowInfoBoxTest() : _recorder(config()) {}

    static RecorderConfig config() {
        RecorderConfig config;
        config.cameraCount = 4;
        return config;
    }
    // Has to be called before connect, which reads the stream. The stream is optional because its
    // options differ between the tests and can only be given when it is built.
    void stream(bool cameraRecord) {
        LiveStreamer::Options options;
        options.colour = [](int32_t) { return 0x404040u; };
        // With no titled cameras and no PTZ the recorder sends no record, and the pages must
        // manage without one.
        options.titledCameras = cameraRecord ? 4 : 0;
        options.ptzCameras = cameraRecord;
        _stream.emplace(_recorder, options);
    }
    // Connects the site with the PTZ page shown; true once the tiles show pictures (and PTZ is known when
    // the record comes).
    void connect(bool cameraRecord) {
        Zezoz2Dlg& window = mainWindow();
        auto site = localSite("7c2e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a04", "Dock", _recorder.port());
        ConnectionSiteItem item;
        item.site() = *site;
        // The item has its own copy of the site. It is stored as well, so the recorder counts as a
        // known one and not as detected.
        ASSERT_TRUE(SiteContainer::getInstance()->add(site));
        // The page is opened before the connection is made, so the boxes have to fill while it is
        // already showing.
        sendMessage(window.getSafeHwnd(), WM_COMMAND, 4120, 0);
        sendMessage(window.getSafeHwnd(), WM_COMMAND, 4148, 0);
        sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE, reinterpret_cast<WPARAM>(&item), 0);
        ASSERT_TRUE(pumpUntil([&] {
            // Connected alone is not enough: a picture must have been streamed too. The last part
            // is waived without a record, since PTZ would then never be reported.
            return window.connectionState() == Zezoz2Dlg::kConnected && _stream->videoMask(0) != 0 &&
                   (!cameraRecord || window.control().PtzAvailable(0));
        }));
        pumpMessages();
    }

    RecorderSimulator _recorder;
    std::optional<LiveStreamer> _stream;
};
} // namespace

// The info boxes tell the selected tile's camera from the connection on, without a click, and nothing for
// a tile whose camera the recorder does not have.
TEST_F(MainWindowInfoBoxTest, TheBoxesShowTheSelectedCameraFromTheStartAndNothingForAnEmptyTile) {
    stream(true);
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    // Copies taken while the window lives. The checks come after runProgram has returned, when the
    // panels can no longer be asked.
    LiveSiteInfo ptzAtStart, textInAtStart, ptzEmpty, textInEmpty;
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        connect(true);
        ptzAtStart = window.ptzPanel()->siteInfo();
        textInAtStart = window.textInPanel()->siteInfo();
        window.widget()->grab().save(QString::fromStdString(pngPath("MainWindowPtzPageAtStart")));
        // Tile 6 of the sixteen: the control's Camera property (0x6).
        window.control().setProperty(0x6, platform::com::Variant::i2(5));
        // The value 5 is the zero-based number of the tile. The recorder has cameras 0 to 3 only,
        // so this tile has no camera behind it.
        pumpMessages();
        ptzEmpty = window.ptzPanel()->siteInfo();
        textInEmpty = window.textInPanel()->siteInfo();
        sendMessage(window.getSafeHwnd(), WM_COMMAND, 4150, 0);
        pumpMessages();
        window.textInPanel()->widget()->grab().save(QString::fromStdString(pngPath("TextInBoxEmptyLiveTile-en")));
        // 1042 is the Windows language identifier of Korean. Texts and fonts are switched
        // separately, and the panel is then redrawn for its second picture.
        LanguageIdentifier::getInstance()->setLanguage(1042);
        FontFactory::getInstance()->setLanguage(1042);
        window.textInPanel()->invalidate(false);
        pumpMessages();
        window.textInPanel()->widget()->grab().save(QString::fromStdString(pngPath("TextInBoxEmptyLiveTile-ko")));
        closeMainWindow();
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, watch);
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(ptzAtStart.siteName, L"Dock");
    EXPECT_EQ(ptzAtStart.cameraTitle, L"1.CAM 0");
    EXPECT_EQ(textInAtStart.cameraTitle, L"1.CAM 0");
    EXPECT_EQ(ptzEmpty.cameraTitle, L"");
    // The text-in page still names the site for the empty tile; only the camera title is blank.
    EXPECT_EQ(textInEmpty.siteName, L"Dock");
    EXPECT_EQ(textInEmpty.cameraTitle, L"");
}

// A recorder that sends no camera record: the boxes are filled at the connection, not at the first click.
TEST_F(MainWindowInfoBoxTest, TheBoxesAreFilledAtTheConnectionWithoutACameraRecord) {
    stream(false);
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    LiveSiteInfo textIn;
    DvrInfo status;
    const auto watch = [&] {
        Zezoz2Dlg& window = mainWindow();
        connect(false);
        // Read right after the connection with no click in between, so a box that waits for a
        // selection would still be empty here.
        textIn = window.textInPanel()->siteInfo();
        status = window.dvrPanel()->dvrInfo();
        closeMainWindow();
    };
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, watch);
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    EXPECT_EQ(textIn.siteName, L"Dock");
    // A search from position 0 backwards finds only a match at the very start. This checks the
    // number before the dot and leaves the rest of the title open.
    EXPECT_EQ(textIn.cameraTitle.rfind(L"1.", 0), 0u);
    EXPECT_EQ(status.siteName, L"Dock");
}
