// Remote setup in the real main window: a setup session with the simulated recorder from the setup menu,
// the export and import requests answered through the file dialogs, the signage check with its progress
// dialog, the zone tools started with the password on a pipe, and the handlers' tables fed with the
// control's events.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <array>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <unistd.h>

#include "fixtures/MessageWindows.h"
#include "fixtures/ProgramFixture.h"
#include "fixtures/StoredRecords.h"
#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SiteContainer.h"
#include "appdata/UserContainer.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/com/Variant.h"
#include "protocol/facade/FacadeExceptions.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "support/SqliteShell.h"
#include "support/ims/ImsSimulator.h"
#include "support/media/ProgramRun.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/SendBody.h"
#include "support/recorder/SetupRecorder.h"
#include "support/recorder/ZoneRecorder.h"
#include "support/ui/MessageLog.h"
#include "uikit/DialogSupport.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/dialogs/connect/ConnectionDialog.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/panels/backup/ProgressDialog.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "platform/ui/ThreadHandOver.h"

namespace fs = std::filesystem;
using platform::com::Variant;
using std::chrono::seconds;

namespace {

constexpr uint16_t kExportRequest = 0x30F;
constexpr uint16_t kFileGet = 0x400;
constexpr uint16_t kImportChunk = 0x402;
constexpr uint16_t kFeedback = 0x403;
// These are ids of the control's events for fire(), while the numbers above are packet types. The
// two ranges overlap: 0x310 is sent as a packet in one test and fired as an event in another.
constexpr DISPID kSetupDisconnected = 0x301;
constexpr DISPID kUpgradeReadyReceived = 0x302;
constexpr DISPID kUpgradeFailed = 0x304;
constexpr DISPID kExportReceived = 0x307;
constexpr DISPID kMotionZoneReady = 0x313;
constexpr DISPID kPrivacyZoneReady = 0x314;
constexpr int32_t kKorean = 1042;

Zezoz2Dlg& mainWindow() { return *ProgramState::mainWindow(); }

// Hands an event straight to the main window's handler, without a recorder or the control taking
// part. The handler gets pointers to the arguments, which stay valid because args outlives the
// call.
void fire(DISPID id, const std::vector<Variant>& args) {
    platform::com::ControlSite::EventArgs pointers;
    for (const Variant& arg : args) {
        pointers.push_back(&arg);
    }
    mainWindow().onControlEvent(id, pointers);
}

std::wstring text(const char* key) { return languageText(key); }

// Reads the first four bytes with the highest first, so 00 00 00 03 gives 3. The body must have at
// least four bytes.
uint32_t wordAt(const std::vector<uint8_t>& body) {
    return static_cast<uint32_t>(body[0]) << 24 | static_cast<uint32_t>(body[1]) << 16 |
           static_cast<uint32_t>(body[2]) << 8 | body[3];
}

// The feedback words the recorder received, in order.
std::vector<uint32_t> feedbacks(RecorderConnection& connection) {
    std::vector<uint32_t> words;
    for (const ReceivedPacket& packet : connection.received()) {
        if (packet.type == kFeedback) {
            words.push_back(wordAt(packet.body));
        }
    }
    return words;
}

// A file that does not exist yet gives an empty result, so a test can poll this until the expected
// content is there.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture the control accepts for signage (640 x 360, 4:2:0), padded with zeros to the size given.
std::vector<uint8_t> signagePicture(const std::string& path, int hue, size_t size = 0) {
    // The colour is built from decimal digits that are also valid hexadecimal: hue 1 gives 211111
    // and hue 3 gives 433333. Different hues give different files, so a wrong order or a repeated
    // picture shows up in the received bytes.
    EXPECT_TRUE(runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                            "color=c=0x" + std::to_string(100000 + hue * 111111).substr(0, 6) + ":size=640x360",
                            "-frames:v", "1", "-pix_fmt", "yuvj420p", path},
                           STDERR_FILENO)
                    .succeeded);
    std::vector<uint8_t> bytes = fileBytes(path);
    // Files are padded but never cut. The zeros come after the end of the JPEG data, so the
    // picture still decodes while its size reaches what the test needs. The returned bytes are
    // those now in the file.
    if (size > bytes.size()) {
        bytes.resize(size, 0);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return bytes;
}

// Answers the message boxes it has steps for, in order, instead of the driver: each step may save the
// box's picture and act before its button is pressed; the texts are kept.
class BoxSteps : public QObject {
public:
    // One box to be answered. The picture is taken first, then before runs, and the button is
    // pressed last.
    struct Step {
        std::string picture;  // a path for the box's picture, or empty
        std::function<void()> before;
        QMessageBox::StandardButton button = QMessageBox::NoButton;  // none: the first button
    };

    // Qt asks the application's most recently installed filter first. Being installed after the
    // driver's is what lets this object claim a box before the driver sees it.
    BoxSteps() { qApp->installEventFilter(this); }
    ~BoxSteps() override { qApp->removeEventFilter(this); }

    void add(Step step) { _steps.push_back(std::move(step)); }
    // Whether the box showing is this one's (its filter sees each window before the driver's).
    bool claims() const { return _busy; }

    bool eventFilter(QObject* object, QEvent* event) override {
        // Before its receiver: an event posted from another thread is taken over from its poster first.
        platform::ui::handOverAcquire(event);
        auto* box = qobject_cast<QMessageBox*>(object);
        // Without a step left the box is not claimed, and the driver answers it as usual.
        if (event->type() != QEvent::Show || !box || _steps.empty()) {
            return false;
        }
        _busy = true;
        // The step leaves the queue before it runs, because its action may open another box, which
        // must then take the next step and not this one again.
        Step step = std::move(_steps.front());
        _steps.erase(_steps.begin());
        // The delay of zero moves the work out of the show event into the box's own message loop,
        // where the box is visible and can be pictured and clicked. With the box as context, the
        // call is dropped if the box is destroyed earlier.
        QTimer::singleShot(0, box, [box, step, this] {
            // The driver has let this box pass; the windows the step opens are its again.
            _busy = false;
            if (!step.picture.empty()) {
                box->grab().save(QString::fromStdString(step.picture));
            }
            texts.push_back(box->text().toStdWString());
            if (step.before) {
                step.before();
            }
            // A box that lacks the wanted button also falls back to its first one, so the modal
            // loop ends and the test does not hang.
            QAbstractButton* button = step.button == QMessageBox::NoButton ? nullptr : box->button(step.button);
            (button ? button : box->buttons().front())->click();
        });
        // The event is observed, not consumed; the box still has to receive it to show.
        return false;
    }

    std::vector<std::wstring> texts;

private:
    std::vector<Step> _steps;
    bool _busy = false;
};

// Sets up an integration server, a recorder's live port and its setup port as simulators in the
// test's process, and a database with an operator who can log in to that server. Tests pass their
// steps to run(), which executes them while the program's window is open.
class RemoteSetupTest : public ProgramFixture {
protected:
    RemoteSetupTest() {
        // The server simulator is a member and exists before this body runs, so its port is
        // already known and can go into the ini file.
        writeIni("[ZEZOZ2]\nLanguage=lang\nLnf=lnf/zezoz2\n\n[IMS]\nAddress1=127.0.0.1\nPort1=" +
                 std::to_string(_ims.port()) + "\nAddress2=\nPort2=\n");
        // The default operator never logs in to the integration server: an operator who does.
        fs::create_directories(dataFile(""));
        UserContainer& users = *UserContainer::getInstance();
        users.open(dataFile("app.db"), false);
        users.addDefaultUser("Administrator");
        auto user = std::make_unique<User>();
        user->setName("operator");
        user->setPassword("pass word");
        user->setAuthority(0xFFFFFFFFu);
        EXPECT_TRUE(users.add(user));
        // The program opens the same database through the same container during the run, so it is
        // closed here.
        users.close();
        // Boxes claimed by _boxSteps are left alone by the driver; otherwise both would try to
        // answer the same box.
        _driver.leaveTo([this] { return _boxSteps.claims(); });
        // The zone tools reach the recorder's live port, two below its setup port.
        for (int attempt = 0; attempt < 50 && !_recorder; ++attempt) {
            // The live simulator takes a port first, and the setup simulator then needs the port
            // two above it. If that one is taken, its constructor throws and the next round tries
            // a new pair: a live port of 40000 needs 40002 free, for example.
            _zone = std::make_unique<RecorderSimulator>();
            try {
                _recorder = std::make_unique<RecorderSimulator>(RecorderConfig(), static_cast<uint16_t>(_zone->port() + 2));
            } catch (const std::runtime_error&) {
            }
        }
        RecorderConfig config;
        config.rawOptions = {setuprecorder::signageOption()};
        _recorder->setConfig(config);
        // The handler shares _behaviour with the test, so a test can see or change what the
        // recorder does after the handler is installed.
        _recorder->setPacketHandler(setuprecorder::handler(_behaviour));
        _zone->setPacketHandler(zonerecorder::handler(_answers));
        _behaviour->exportFile.resize(2500);
        for (size_t i = 0; i < _behaviour->exportFile.size(); ++i) {
            // Because 13 is odd, any 256 neighbouring bytes differ from one another: 1, 14, 27 and
            // so on. A lost or swapped block therefore changes the content and not just the
            // length.
            _behaviour->exportFile[i] = static_cast<uint8_t>(i * 13 + 1);
        }
    }

    Site storeSite() {
        auto site = localSite("5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a53", "Lobby", _zone->port(), std::nullopt);
        site->setSetupPort(_recorder->port());
        // The copy is made before the site is handed to the container, so the caller does not
        // depend on what the container does with it.
        Site copy = *site;
        EXPECT_TRUE(SiteContainer::getInstance()->add(site));
        return copy;
    }

    // The remote setup of the stored site from the setup menu's connection dialog; the recorder's side.
    RecorderConnection* connectSetup() {
        const Site site = storeSite();
        // The step runs once the connection dialog is open. It plays the choice of a site by
        // sending the message to the main window itself, and then closes the dialog.
        _driver.dialog<ConnectionDialog>([site](ConnectionDialog& dialog) {
            ConnectionSiteItem item;
            item.site() = site;
            // The message carries a pointer to a local object. Sending it returns after the
            // handler has finished, so the item lives long enough; a posted message would arrive
            // after it is gone.
            platform::ui::sendMessage(mainWindow().getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE,
                                      reinterpret_cast<platform::ui::WPARAM>(&item), dialog.mode());
            platform::ui::postMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
        });
        mainWindow().remoteSetup();
        // The program's window thread takes the session's steps: it is served while the test waits.
        EXPECT_TRUE(pumpUntil([&] { return _recorder->connectionCount() > 0; }, seconds(20)));
        // Takes the recorder's first connection, so a test calls this once. A null result has to
        // be checked by the caller, since the expectation here does not stop the test.
        RecorderConnection* connection = _recorder->connection(0);
        EXPECT_NE(connection, nullptr);
        if (connection) {
            EXPECT_TRUE(pumpUntil([&] { return connection->loggedIn(); }, seconds(20)));
        }
        return connection;
    }

    // Runs the program logged in with the steps.
    void run(const std::function<void()>& steps) {
        // Both steps are queued before runProgram, which returns when the window has closed. The
        // second one waits for the login to the integration server, which is why the tests use
        // this operator and not the default one.
        _driver.login(ModalDriver::typeAndOk(L"operator", L"pass word"));
        _driver.finally([] { return mainWindow().isImsLoggedIn(); }, [&] {
            // A fatal assertion inside the steps leaves that function alone, so the window is
            // still closed and runProgram can return.
            steps();
            closeMainWindow();
        });
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    }

    // The next run of the import progress dialog: waits inside it until done holds, pictures it and closes it.
    void closeProgressWhen(std::function<bool()> done, std::string picture) {
        // Must be called before the action that opens the dialog. The step runs inside the
        // dialog's modal loop, so it pumps messages while it waits; otherwise the import it is
        // waiting for could not move on.
        _driver.dialog<ProgressDialog>([done, picture, this](ProgressDialog& dialog) {
            EXPECT_TRUE(pumpUntil(done, seconds(20))) << picture;
            dialog.widget()->grab().save(QString::fromStdString(pngPath(picture)));
            // The texts are read before the OK below ends the dialog, and they are the record that
            // tests check after the run.
            _progressLines.push_back({dialog.getDlgItemText(ProgressDialog::kFirstLineId),
                                      dialog.getDlgItemText(ProgressDialog::kSecondLineId),
                                      dialog.getDlgItemText(ProgressDialog::kProgressTextId)});
            platform::ui::sendMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
        });
    }

    // Gives an empty text while the dialog has no window, so a condition polled too early is
    // simply not met yet.
    static std::wstring progressLine(uint32_t id) {
        ProgressDialog* dialog = &mainWindow().importProgress();
        return dialog && dialog->getSafeHwnd() ? dialog->getDlgItemText(id) : L"";
    }

    static void useLanguage(int32_t language) {
        // Changes the stored setting in one committed batch, where other tests here set the
        // language directly on LanguageIdentifier.
        SetupBatch batch(*Setup::getInstance());
        batch.database().setInt(kSetupLanguage, language);
        batch.commit(0);
    }

    // Symlinks the built zone tools beside the program.
    void installZoneTools() {
        // The base fixture does not link these two, so a test that needs the real tools calls this
        // before it runs the program.
        for (const char* tool : {"Zezavovozu", "Dovazoredo"}) {
            fs::create_symlink(fs::path(DVR_BIN_DIR) / tool, bin() + "/" + tool);
        }
    }

    ims::ImsSimulator _ims;
    std::unique_ptr<RecorderSimulator> _zone;
    std::unique_ptr<RecorderSimulator> _recorder;
    // Shared with the simulators' handlers: the test and the recorder side work on the same
    // object.
    std::shared_ptr<setuprecorder::Behaviour> _behaviour = std::make_shared<setuprecorder::Behaviour>();
    std::shared_ptr<zonerecorder::Answers> _answers = std::make_shared<zonerecorder::Answers>();
    std::vector<std::array<std::wstring, 3>> _progressLines;
    BoxSteps _boxSteps;
};

// The pids of the running children of this process started from the file.
std::vector<pid_t> childrenRunning(const std::string& file) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Process folders have names of digits only; the other entries of /proc are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code error;
        // The exe link names the real file even when the program was started through a symbolic
        // link, so the wanted path is resolved before the comparison. A process that has ended or
        // may not be read gives an empty path and is passed over.
        if (fs::read_symlink(entry.path() / "exe", error) != fs::canonical(file, error)) {
            continue;
        }
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);) {
            // The number follows the five characters of the label, and stoi skips the tab between
            // them. Comparing it with this process leaves out copies of the tool started by
            // others.
            if (line.rfind("PPid:", 0) == 0 && std::stoi(line.substr(5)) == getpid()) {
                found.push_back(std::stoi(name));
            }
        }
    }
    return found;
}

// The kernel separates the arguments with zero bytes. They stay in the string, so searches over it
// work, but printing it as a C string would stop after the program's name.
std::string cmdline(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Goes through one whole session in order: connect, export, signage import and zone tool. Later
// steps use the connection made by the first, so a missing connection stops the steps at once.
TEST_F(RemoteSetupTest, JourneyFromTheSetupMenuThroughExportSignageAndTheMotionTool) {
    installZoneTools();
    const TempDir work;
    const std::string exported = work.file("lobby.cfg");
    const std::string pictures = work.file("signage");
    // A folder with a picture's ending must not be taken for a picture; the counts below would
    // show it.
    fs::create_directories(pictures + "/x.jpg");
    std::vector<uint8_t> expected;
    for (int i = 1; i <= 3; ++i) {
        // The numbers in the names put the pictures in the same order as this loop, so the joined
        // bytes are what the recorder should receive.
        const std::vector<uint8_t> bytes = signagePicture(pictures + "/pic_0000" + std::to_string(i) + ".jpg", i);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    pid_t tool = -1;
    std::string toolLine;
    run([&] {
        // 1. Setup menu, Remote setup, the stored site.
        RecorderConnection* connection = connectSetup();
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->lastLogin().plainUserId, "admin");
        // The report goes out when the window's thread handles the control's connected event: it pumps
        // while it waits.
        EXPECT_TRUE(pumpUntil([&] {
            for (const ims::Request& event : _ims.received("ReportEvent")) {
                if (event.fields.count(u"EventType") && event.fields.at(u"EventType") == u"DeviceSetupStarted") {
                    return true;
                }
            }
            return false;
        }));

        // 2. An export of type 1 saved where the operator says.
        _driver.chooseFile(exported);
        // The word is the export type plus 100, so 101 asks for type 1. The file answer is queued
        // before it, as the dialog can open as soon as the request is handled.
        setuprecorder::sendWord(*connection, kExportRequest, 101);
        EXPECT_TRUE(pumpUntil([&] { return fileBytes(exported) == _behaviour->exportFile; }, seconds(20)));

        // 3. A signage import: three pictures and a folder named like one.
        _driver.chooseFile(pictures);
        closeProgressWhen([&] { return progressLine(ProgressDialog::kFirstLineId) == text("IDS_MSG_COMPLETED"); },
                          "SignageImportCompleted-en");
        setuprecorder::sendWord(*connection, kFileGet, 3);
        // The steps being used up is not enough, because the last step still has to close the
        // dialog. The missing window handle shows that it has really gone.
        ASSERT_TRUE(pumpUntil([&] { return _driver.dialogsDone() && !mainWindow().importProgress().getSafeHwnd(); },
                              seconds(30)));
        EXPECT_TRUE(pumpUntil([&] { return setuprecorder::importedFile(*connection).size() >= expected.size(); }));
        EXPECT_EQ(setuprecorder::importedFile(*connection), expected);
        // One such packet starts each picture, so three mean that the folder was left out.
        EXPECT_EQ(connection->receivedCount(0x401), 3u);

        // 4. The motion zone of camera 3: the real tool logs in with the password from the pipe.
        WireBytes motion;
        // The body is the camera number in 32 bits followed by four 16-bit values.
        motion.u32(3).u16(1).u16(2).u16(3).u16(4);
        sendBody(*connection, 0x310, motion);
        ASSERT_TRUE(pumpUntil([&] { return _zone->connectionCount() > 0; }, seconds(20)))
            << ::testing::PrintToString(_driver.texts());
        RecorderConnection* zone = _zone->connection(0);
        ASSERT_NE(zone, nullptr) << ::testing::PrintToString(_driver.texts());
        EXPECT_TRUE(pumpUntil([&] { return zone->loggedIn(); }, seconds(20)));
        // The process list and the command line can be read only while the tool lives, so both are
        // taken before it is told to end.
        const std::vector<pid_t> tools = childrenRunning(bin() + "/Zezavovozu");
        ASSERT_EQ(tools.size(), 1u);
        tool = tools.front();
        toolLine = cmdline(tool);
        ::kill(tool, SIGTERM);
    });
    EXPECT_EQ(_progressLines.size(), 1u);
    EXPECT_NE(toolLine.find("/camera:3"), std::string::npos);
    // The command line names a descriptor in place of the password itself.
    EXPECT_NE(toolLine.find("/passwdfd:"), std::string::npos);
    EXPECT_EQ(toolLine.find("1234"), std::string::npos) << toolLine;
    const std::string log = sqliteShell(dataFile("system.log"), "SELECT type, message FROM log;");
    EXPECT_NE(log.find("51|Lobby (127.0.0.1)"), std::string::npos) << log;
}

// Reasons 14 and 2 end the session without a message, while 10 is reported as a timeout. The menu
// item must come back in these cases, but not for a user who lacks the remote setup right, as the
// last row shows.
TEST_F(RemoteSetupTest, DisconnectionReasonsAndTheSetupMenusRemoteSetup) {
    constexpr uint32_t kAll = 0xFFFFFFFFu;
    const struct {
        int32_t reason;
        uint32_t authority;
        bool message;
        bool enabled;
    } cases[] = {
        {14, kAll, false, true},
        {2, kAll, false, true},
        {10, kAll, true, true},
        {10, kAll & ~Zezoz2Dlg::kRemoteSetupRight, true, false},
    };
    run([&] {
        PopupMenuItem* item = mainWindow().setupPopupMenu().findItem(1, false);
        ASSERT_NE(item, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.reason);
            Authorizer::getInstance()->user().setAuthority(c.authority);
            // Puts the item into the state it has during a session, so that the event has
            // something to undo.
            item->flags |= PopupMenuItem::kDisabled;
            fire(kSetupDisconnected, {Variant::text(L"Lobby"), Variant::text(L"127.0.0.1"), Variant::text(L""),
                                      Variant::i4(c.reason), Variant::i4(0)});
            if (c.message) {
                const std::wstring expected = L"Lobby: " + text("IDS_CONNECTION_TIMEOUT");
                EXPECT_EQ(shownMessages(), std::vector<std::wstring>{expected});
                // Messages under 50 characters stay for 3500 ms and longer ones for 5000. The
                // expected value is worked out from the text, because its length depends on the
                // language file.
                EXPECT_EQ(MainWindowUtilities::messageDelay(expected), expected.size() < 50 ? 3500u : 5000u);
            } else {
                EXPECT_TRUE(shownMessages().empty());
            }
            EXPECT_EQ((item->flags & PopupMenuItem::kDisabled) == 0, c.enabled);
            // Removes the message, so that the next case does not find this one's still showing.
            mainWindow().control().HideMessage();
        }
    });
    const std::string log = sqliteShell(dataFile("system.log"), "SELECT type, message FROM log WHERE type = 52;");
    size_t ended = 0;
    for (size_t at = log.find("52|Lobby (127.0.0.1)"); at != std::string::npos; at = log.find("52|Lobby", at + 1)) {
        ++ended;
    }
    // Each ending is logged, including those that showed no message, so the count equals the
    // number of cases.
    EXPECT_EQ(ended, std::size(cases)) << log;
}

TEST_F(RemoteSetupTest, UpgradeFailuresNameTheirReasonAndAnUpgradeWithoutTheRightAsksNothing) {
    // The index is the reason. Reasons 0 and 10 have no text of their own, and 1 and 9 share the
    // one for an invalid file.
    const char* const keys[] = {nullptr,
                                "IDS_UPGRADE_FAILED_INVALID_FILE",
                                "IDS_UPGRADE_FAILED_DOWNLOAD",
                                "IDS_UPGRADE_FAILED_MOUNT",
                                "IDS_UPGRADE_FAILED_PACKAGE_OPEN",
                                "IDS_UPGRADE_FAILED_PACKAGE_READ",
                                "IDS_UPGRADE_FAILED_PACKAGE_INSTALL",
                                "IDS_UPGRADE_FAILED_ALREADY_UPGRADING",
                                "IDS_UPGRADE_CANCELLED",
                                "IDS_UPGRADE_FAILED_INVALID_FILE",
                                nullptr};
    std::vector<std::wstring> expected;
    std::wstring korean;
    run([&] {
        for (int32_t reason = 0; reason <= 10; ++reason) {
            // For a reason without its own text the box ends with the two line breaks after the
            // general sentence.
            expected.push_back(text("IDS_UPGRADE_FAILED") + L"\r\n\r\n" + (keys[reason] ? text(keys[reason]) : L""));
            fire(kUpgradeFailed, {Variant::i4(reason), Variant::i4(0)});
        }
        EXPECT_EQ(_driver.texts(), expected);
        for (const ModalDriver::Box& box : _driver.boxes()) {
            EXPECT_EQ(box.icon, QMessageBox::Critical);
        }
        // English comes last, so the program is back in it for the checks that follow.
        for (const auto& [language, suffix] : {std::pair{kKorean, "ko"}, std::pair{1033, "en"}}) {
            LanguageIdentifier::getInstance()->setLanguage(language);
            FontFactory::getInstance()->setLanguage(language);
            // No action and no button are given, so the box is pictured and its first button
            // pressed. The text goes to _boxSteps and is compared after the run.
            _boxSteps.add({pngPath(std::string("UpgradeFailedBox-") + suffix), nullptr});
            fire(kUpgradeFailed, {Variant::i4(6), Variant::i4(0)});
            if (language == kKorean) {
                korean = text("IDS_UPGRADE_FAILED") + L"\r\n\r\n" + text("IDS_UPGRADE_FAILED_PACKAGE_INSTALL");
            }
        }

        // Without the upgrade right: a warning, no file dialog and no answer.
        Authorizer::getInstance()->user().setAuthority(0xFFFFFFFFu & ~Zezoz2Dlg::kRemoteUpgradeRight);
        // This answer is meant to stay unused. While it is still waiting, dialogsDone is false,
        // which proves that no file dialog took it; the reset at the end removes it.
        _driver.chooseFile("");
        fire(kUpgradeReadyReceived, {Variant::text(L"SIMDVR1"), Variant::i4(128), Variant::boolean(false)});
        EXPECT_FALSE(_driver.dialogsDone()) << "a file dialog showed";
        ASSERT_FALSE(_driver.boxes().empty());
        EXPECT_EQ(_driver.boxes().back().text, text("IDS_NO_PERMISSION"));
        EXPECT_EQ(_driver.boxes().back().icon, QMessageBox::Warning);
        _driver.reset();
    });
    EXPECT_EQ(_boxSteps.texts, (std::vector<std::wstring>{korean, expected[6]}));
}

TEST_F(RemoteSetupTest, ZoneToolsGetEachValueAsOneArgumentAndThePasswordOnAPipe) {
    // Stand-ins that write down their arguments and what the descriptor carried.
    for (const char* tool : {"Zezavovozu", "Dovazoredo"}) {
        const std::string path = bin() + "/" + tool;
        // The arguments go into a temporary file that gets its final name as the last action. Once
        // the .args file exists, both it and the .secret file are complete, so the test can wait
        // for that one name.
        std::ofstream(path) << "#!/bin/sh\n"
                               ": > \"$0.part\"\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.part\"; "
                               "case \"$a\" in /passwdfd:*) fd=\"${a#/passwdfd:}\";; esac; done\n"
                               "cat \"/dev/fd/$fd\" > \"$0.secret\"\n"
                               "mv \"$0.part\" \"$0.args\"\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    const auto lines = [](const std::string& path) {
        std::vector<std::string> found;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            found.push_back(line);
        }
        return found;
    };
    // The spaces, the semicolon, the dollar sign and the letters outside ASCII would be split, run
    // or damaged if the values passed through a shell or a wrong code page. They must arrive
    // unchanged, each on one line.
    const std::wstring user = L"ad min;$(id) 관리자";
    const std::wstring password = L"pa ss;$(id) 비밀";
    std::wstring missingBox;
    run([&] {
        const struct {
            DISPID event;
            const char* tool;
            int32_t language;
        } starts[] = {{kMotionZoneReady, "Zezavovozu", kKorean}, {kPrivacyZoneReady, "Dovazoredo", 1033}};
        for (const auto& [event, tool, language] : starts) {
            SCOPED_TRACE(tool);
            // The tool speaks the program's language.
            LanguageIdentifier::getInstance()->setLanguage(language);
            // Port 40001 arrives as a negative short.
            fire(event, {Variant::i2(1), Variant::text(L"127.0.0.1"), Variant::i2(static_cast<int16_t>(40001)),
                         Variant::text(user), Variant::text(password), Variant::i2(2), Variant::i2(3)});
            const std::string written = bin() + "/" + tool + ".args";
            // As a 16-bit number 40001 becomes -25535, and the tool must still be given 40001 as
            // its port.
            ASSERT_TRUE(pumpUntil([&] { return fs::exists(written); }, seconds(20)));
            std::vector<std::string> arguments = lines(written);
            ASSERT_EQ(arguments.size(), 7u);
            EXPECT_EQ(arguments.back().rfind("/passwdfd:", 0), 0u) << arguments.back();
            // The descriptor's number differs from run to run, so this argument is checked by its
            // beginning and taken off before the exact comparison.
            arguments.pop_back();
            EXPECT_EQ(arguments, (std::vector<std::string>{"/addr:127.0.0.1", "/port:40001",
                                                           "/user:" + platform::sys::wideToUtf8(user), "/enctype:2",
                                                           "/camera:3", "/lang:" + std::to_string(language)}));
            // A single line with the whole password shows that the pipe carried nothing else and
            // that its write end was closed, since cat ends only then.
            EXPECT_EQ(lines(bin() + "/" + tool + ".secret"),
                      std::vector<std::string>{platform::sys::wideToUtf8(password)});
        }
        EXPECT_TRUE(_driver.boxes().empty());

        // A tool missing from the program folder: an error box names it.
        fs::remove(bin() + "/Dovazoredo");
        fire(kPrivacyZoneReady, {Variant::i2(1), Variant::text(L"127.0.0.1"), Variant::i2(9000), Variant::text(user),
                                 Variant::text(password), Variant::i2(0), Variant::i2(0)});
        ASSERT_EQ(_driver.boxes().size(), 1u);
        EXPECT_EQ(_driver.boxes().front().icon, QMessageBox::Critical);
        missingBox = _driver.boxes().front().text;
        EXPECT_EQ(missingBox, MainWindowUtilities::withArgument(text("IDS_ZONE_TOOL_START_FAILED"),
                                                                platform::sys::utf8ToWide(bin() + "/Dovazoredo")));
    });
    EXPECT_FALSE(missingBox.empty());
}

// Counts the feedback words after each request, so that an answer can be matched to its request.
// The word 0 reports a completed transfer and 3 a refusal or a cancelled dialog.
TEST_F(RemoteSetupTest, ExportTypesImportsAndAnUpgradePackage) {
    const TempDir work;
    const std::string csv = work.file("log.csv");
    const std::string settings = work.file("settings.cfg");
    std::vector<uint8_t> settingsBytes(3000);
    for (size_t i = 0; i < settingsBytes.size(); ++i) {
        settingsBytes[i] = static_cast<uint8_t>(i % 251);
    }
    std::ofstream(settings, std::ios::binary)
        .write(reinterpret_cast<const char*>(settingsBytes.data()), static_cast<std::streamsize>(settingsBytes.size()));
    // A package of one chunk: its code stored shifted, then the code's length.
    std::vector<uint8_t> package(65536);
    for (size_t i = 0; i < package.size(); ++i) {
        package[i] = static_cast<uint8_t>(i % 241);
    }
    const std::string code = "SIMDVR1";
    // Each letter is stored less 0x2D, so S, which is 0x53, becomes 0x26. The unused part of the
    // twelve bytes is zero, and the length 7 ends up in byte 15.
    for (size_t i = 0; i < 12; ++i) {
        package[i] = i < code.size() ? static_cast<uint8_t>(code[i] - 0x2D) : 0;
    }
    package[12] = package[13] = package[14] = 0;
    package[15] = static_cast<uint8_t>(code.size());
    const std::string packagePath = work.file("firmware.pkg");
    std::ofstream(packagePath, std::ios::binary)
        .write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));

    run([&] {
        RecorderConnection* connection = connectSetup();
        ASSERT_NE(connection, nullptr);
        // Type 2 goes to a CSV file.
        _driver.chooseFile(csv);
        setuprecorder::sendWord(*connection, kExportRequest, 102);
        ASSERT_TRUE(pumpUntil([&] { return fileBytes(csv) == _behaviour->exportFile; }, seconds(20)));
        // Waits for the export's own answer; otherwise it could be counted as the answer to a
        // later request.
        ASSERT_TRUE(pumpUntil([&] { return feedbacks(*connection).size() == 1; }));
        // Type 3 is answered at once with a refusal, and no dialog shows. The recorder cannot ask for it, so
        // the event names no session: the control's refusal path rejects the handle.
        _driver.chooseFile("");
        EXPECT_THROW(fire(kExportReceived, {Variant::i2(-7), Variant::i4(3)}), InvalidSessionHandleException);
        EXPECT_FALSE(_driver.dialogsDone()) << "a file dialog showed";
        // A settings import cancelled (the file above), then one chosen.
        setuprecorder::sendWord(*connection, kFileGet, 0);
        // The empty choice queued for the type 3 export was not used there, so this import takes
        // it and counts as cancelled.
        ASSERT_TRUE(pumpUntil([&] { return feedbacks(*connection).size() == 2; }));
        _driver.chooseFile(settings);
        setuprecorder::sendWord(*connection, kFileGet, 0);
        EXPECT_TRUE(pumpUntil([&] { return setuprecorder::importedFile(*connection) == settingsBytes; }, seconds(20)));
        // The export's completion, the cancelled import, the import's completion.
        EXPECT_TRUE(pumpUntil([&] { return feedbacks(*connection).size() == 3; }));
        EXPECT_EQ(feedbacks(*connection), (std::vector<uint32_t>{0, 3, 0}));

        // The upgrade sends the chosen package; a cancelled dialog sends nothing.
        _driver.chooseFile(packagePath);
        setuprecorder::sendUpgradeReady(*connection, 1, code, 128);
        EXPECT_TRUE(pumpUntil([&] { return setuprecorder::uploadedPackage(*connection) == package; }, seconds(20)));
        _driver.chooseFile("");
        setuprecorder::sendUpgradeReady(*connection, 1, code, 128);
        // The dialog being answered does not prove that nothing was sent, which is why another
        // import follows as a marker in the packet order.
        ASSERT_TRUE(pumpUntil([&] { return _driver.dialogsDone(); }));
        // Anything the cancel sent would come before the answer to this refused import.
        _driver.chooseFile("");
        setuprecorder::sendWord(*connection, kFileGet, 0);
        ASSERT_TRUE(pumpUntil([&] { return feedbacks(*connection).size() == 4; }));
        EXPECT_EQ(feedbacks(*connection).back(), 3u);
        // Just one upgrade was started although the recorder offered two, so the cancelled one
        // sent no start.
        EXPECT_EQ(connection->receivedCount(0x30A), 1u);
    });
}

namespace {
constexpr DISPID kImportReceived = 0x308;
constexpr DISPID kSetupImportStarted = 0x309;
constexpr DISPID kSetupImportProgress = 0x310;
constexpr DISPID kSetupImportFailed = 0x312;

// The sorted bytes of the pictures, as the recorder receives them.
std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>>& files) {
    std::vector<uint8_t> bytes;
    for (const auto& file : files) {
        bytes.insert(bytes.end(), file.begin(), file.end());
    }
    return bytes;
}
} // namespace

class RemoteSetupSignageTest : public RemoteSetupTest {
protected:
    // The recorder asks for signage pictures and the operator picks the folder.
    void request(RecorderConnection& connection, const std::string& folder) {
        // The folder is queued before the word is sent, since the program may ask for it as soon
        // as the word arrives.
        _driver.chooseFile(folder);
        setuprecorder::sendWord(connection, kFileGet, 3);
    }

    // Waits until the import progress dialog has been run and closed.
    bool dialogEnded() {
        // Both parts are needed: the queued steps have run, and the dialog's window is gone.
        // Before the dialog opens, its waiting step keeps this false.
        return pumpUntil([&] { return _driver.dialogsDone() && !mainWindow().importProgress().getSafeHwnd(); },
                         seconds(30));
    }

    // The three texts as they are now, or empty ones when the dialog has no window.
    std::array<std::wstring, 3> lines() const {
        return {progressLine(ProgressDialog::kFirstLineId), progressLine(ProgressDialog::kSecondLineId),
                progressLine(ProgressDialog::kProgressTextId)};
    }

    TempDir _work;
};

// Three pictures of 2,000,000 bytes meet a limit of 5 MB. Two make 4,000,000 and fit, while the
// third would bring 6,000,000, so the question comes there. Yes sends the first two and No refuses
// the request.
TEST_F(RemoteSetupSignageTest, TheLimitQuestionGoesOnWithThePicturesTakenOrCancels) {
    const std::string folder = _work.file("large");
    fs::create_directories(folder);
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 1; i <= 3; ++i) {
        pictures.push_back(signagePicture(folder + "/pic_0000" + std::to_string(i) + ".jpg", i, 2000000));
    }
    std::vector<std::array<std::wstring, 3>> checking;
    std::vector<std::wstring> questions;
    run([&] {
        RecorderConnection* connection = connectSetup();
        ASSERT_NE(connection, nullptr);
        // Built while the program is in English, so it can be compared with the first question
        // only.
        const std::wstring question = MainWindowUtilities::withArgument(text("IDS_FILE_OVERLIMIT"), L"5 MB") + L" " +
                                      text("IDS_MSG_CONTINUE");
        size_t received = 0;
        for (const auto& [language, suffix] : {std::pair{1033, "en"}, std::pair{kKorean, "ko"}}) {
            SCOPED_TRACE(suffix);
            useLanguage(language);
            const std::string name = std::string("SignageChecking-") + suffix;
            // The question stands over the progress dialog, which is still open. Its picture and
            // lines are taken now, because the answer lets the check go on and changes them.
            _boxSteps.add({"", [&, name] {
                               mainWindow().importProgress().widget()->grab().save(QString::fromStdString(pngPath(name)));
                               checking.push_back(lines());
                           },
                           QMessageBox::Yes});
            closeProgressWhen([&] { return progressLine(ProgressDialog::kFirstLineId) == text("IDS_MSG_COMPLETED"); },
                              std::string("SignageImportCompleted-") + suffix);
            request(*connection, folder);
            ASSERT_TRUE(dialogEnded());
            // The first two, byte for byte.
            received += 2000000 * 2;
            // The simulator keeps adding to what it has received, so the total is 4,000,000 bytes
            // after the first language and 8,000,000 after the second.
            ASSERT_TRUE(pumpUntil([&] { return setuprecorder::importedFile(*connection).size() >= received; }));
        }
        EXPECT_EQ(setuprecorder::importedFile(*connection),
                  joined({pictures[0], pictures[1], pictures[0], pictures[1]}));
        useLanguage(1033);
        // Copied before the next question is asked, so that it holds the two from the loop.
        questions = _boxSteps.texts;

        // No cancels: the recorder's request is refused.
        const size_t refusals = feedbacks(*connection).size();
        _boxSteps.add({"", nullptr, QMessageBox::No});
        closeProgressWhen([&] { return progressLine(ProgressDialog::kFirstLineId) == text("IDS_MSG_CANCEL"); },
                          "SignageLimitRefused");
        request(*connection, folder);
        ASSERT_TRUE(dialogEnded());
        // Waits for the count to grow instead of for a fixed number, because the completed imports
        // before may have left feedback of their own.
        ASSERT_TRUE(pumpUntil([&] { return feedbacks(*connection).size() > refusals; }));
        EXPECT_EQ(feedbacks(*connection).back(), 3u);
        ASSERT_EQ(questions.size(), 2u);
        EXPECT_EQ(questions[0], question);
    });
    ASSERT_EQ(checking.size(), 2u);
    // At the question the third picture is being checked, two of three done.
    EXPECT_EQ(checking[0][2], L"2 / 3 files");
    // The third file's lines are still those of the check, so the second line names a picture and
    // not a result.
    EXPECT_EQ(checking[0][1].rfind(L"pic_0000", 0), 0u) << checking[0][1];
    EXPECT_EQ(_progressLines.size(), 3u);
}

// The bad folder starts with a good picture, so the check has already accepted one when it meets
// the second. Nothing may be sent even then, which the count of import starts shows after both
// cases.
TEST_F(RemoteSetupSignageTest, ABadPictureOrAnEmptyFolderStopsTheCheckAndRefuses) {
    const std::string bad = _work.file("bad");
    const std::string empty = _work.file("empty");
    fs::create_directories(bad);
    fs::create_directories(empty);
    signagePicture(bad + "/pic_00001.jpg", 1);
    // 4:2:2 is not a format the recorder takes.
    ASSERT_TRUE(::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360", "-frames:v", "1",
                            "-pix_fmt", "yuvj422p", bad + "/pic_00002.jpg"},
                           STDERR_FILENO)
                    .succeeded);
    std::vector<std::array<std::wstring, 3>> expected;
    run([&] {
        RecorderConnection* connection = connectSetup();
        ASSERT_NE(connection, nullptr);
        const struct {
            std::string folder;
            std::wstring first;
            std::wstring second;
        } cases[] = {
            {bad, text("IDS_INVALID_FILE_FORMAT"), L"pic_00002.jpg"},
            {empty, text("IDS_VALID_FILE_NOT_FOUND"), L""},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.folder);
            const size_t refusals = feedbacks(*connection).size();
            // Waits for the text of this case, and the dialog then has to be closed by the step: a
            // failed check leaves it open for the operator to read.
            closeProgressWhen([&] { return progressLine(ProgressDialog::kFirstLineId) == c.first; },
                              "SignageFailed-" + fs::path(c.folder).filename().string());
            request(*connection, c.folder);
            ASSERT_TRUE(dialogEnded());
            ASSERT_TRUE(pumpUntil([&] { return feedbacks(*connection).size() > refusals; }));
            EXPECT_EQ(feedbacks(*connection).back(), 3u);
            // The second line names the picture that stopped the check and is empty when the
            // folder held none.
            EXPECT_EQ(_progressLines.back()[1], c.second);
        }
        EXPECT_EQ(connection->receivedCount(0x401), 0u);
        // No folder chosen: refused at once.
        const size_t refusals = feedbacks(*connection).size();
        request(*connection, "");
        ASSERT_TRUE(pumpUntil([&] { return feedbacks(*connection).size() > refusals; }));
        // Without a folder there is nothing to check, so the progress dialog must not open at all.
        EXPECT_FALSE(mainWindow().importProgress().getSafeHwnd());
    });
}

// The question is open while the interruption arrives, so the check is waiting in the middle of
// its work. When the answer comes back it must notice that it has ended and not carry on with the
// pictures already taken.
TEST_F(RemoteSetupSignageTest, ACancelOrADisconnectionAtTheQuestionEndsTheCheck) {
    const std::string folder = _work.file("large");
    fs::create_directories(folder);
    for (int i = 1; i <= 3; ++i) {
        signagePicture(folder + "/pic_0000" + std::to_string(i) + ".jpg", i, 2000000);
    }
    run([&] {
        RecorderConnection* connection = connectSetup();
        ASSERT_NE(connection, nullptr);
        const struct {
            const char* label;
            std::function<void()> interrupt;
        } cases[] = {
            // What the dialog's Cancel posts, handled before the answer.
            {"cancel", [] { platform::ui::sendMessage(mainWindow().getSafeHwnd(), Zezoz2Dlg::WM_SIGNAGE_CANCEL, 0, 0); }},
            {"disconnection", [] {
                 fire(kSetupDisconnected, {Variant::text(L"Lobby"), Variant::text(L"127.0.0.1"), Variant::text(L""),
                                           Variant::i4(14), Variant::i4(0)});
             }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            const size_t refusals = feedbacks(*connection).size();
            // Both counts are taken before the request, because the cases share one connection and
            // its packets add up.
            const size_t started = connection->receivedCount(0x401);
            // The operator says Yes after the interruption: the check has ended all the same.
            _boxSteps.add({"", c.interrupt, QMessageBox::Yes});
            closeProgressWhen([&] { return progressLine(ProgressDialog::kFirstLineId) == text("IDS_MSG_CANCEL"); },
                              std::string("SignageInterrupted-") + c.label);
            request(*connection, folder);
            ASSERT_TRUE(dialogEnded());
            ASSERT_TRUE(pumpUntil([&] { return feedbacks(*connection).size() > refusals; }));
            EXPECT_EQ(feedbacks(*connection).back(), 3u);
            // An unchanged count shows that the Yes did not start any transfer.
            EXPECT_EQ(connection->receivedCount(0x401), started);
        }
    });
}

// The second request arrives in the message loop of the first one's question, so the two checks
// are nested. The recorder must get a refusal for the first and the small picture for the second,
// with nothing from the large folder.
TEST_F(RemoteSetupSignageTest, ASecondRequestDuringTheCheckRefusesTheFirstAndChecksAgain) {
    const std::string large = _work.file("large");
    const std::string small = _work.file("small");
    fs::create_directories(large);
    fs::create_directories(small);
    for (int i = 1; i <= 3; ++i) {
        signagePicture(large + "/pic_0000" + std::to_string(i) + ".jpg", i, 2000000);
    }
    const std::vector<uint8_t> picture = signagePicture(small + "/pic_00007.jpg", 7);
    run([&] {
        RecorderConnection* connection = connectSetup();
        ASSERT_NE(connection, nullptr);
        // While the first check waits at its question, the recorder asks again for the other folder.
        _boxSteps.add({"", [&] {
                           // The old request is refused as the new one's folder is taken.
                           request(*connection, small);
                           // Stays in the step until the refusal has arrived, so the old question
                           // is answered only after the new request has taken over.
                           EXPECT_TRUE(pumpUntil([&] { return !feedbacks(*connection).empty(); }, seconds(20)));
                       },
                       QMessageBox::Yes});
        // The first run is left to itself: the second check closes it and runs it again.
        _driver.dialog<ProgressDialog>([](ProgressDialog&) {});
        // The steps are taken in order, so this one belongs to the dialog's second run;
        // dialogEnded below waits until both have been used.
        closeProgressWhen([&] { return progressLine(ProgressDialog::kFirstLineId) == text("IDS_MSG_COMPLETED"); },
                          "SignageSecondRequest");
        request(*connection, large);
        ASSERT_TRUE(dialogEnded());
        EXPECT_TRUE(pumpUntil([&] { return setuprecorder::importedFile(*connection).size() >= picture.size(); }));
        EXPECT_EQ(setuprecorder::importedFile(*connection), picture);
        EXPECT_EQ(feedbacks(*connection).front(), 3u);
    });
    // The single small picture is under the limit, so the second check asks nothing.
    EXPECT_EQ(_boxSteps.texts.size(), 1u);
}

// Fires the transfer events directly, so no recorder session is needed. Each round opens the
// dialog once and records its lines twice, before and after the failure event.
TEST_F(RemoteSetupSignageTest, TransferEventsOfTheSignageTypeUpdateTheDialog) {
    std::vector<std::array<std::wstring, 3>> shown;
    run([&] {
        // The first two arguments are the session and the type of import; type 4 is the signage
        // one and the default here.
        const auto event = [](DISPID id, std::vector<Variant> more, int32_t type = 4) {
            std::vector<Variant> args = {Variant::i2(1), Variant::i4(type)};
            args.insert(args.end(), more.begin(), more.end());
            fire(id, args);
        };
        for (int32_t reason : {2, 1, 0}) {
            _driver.dialog<ProgressDialog>([&, reason](ProgressDialog& dialog) {
                event(kSetupImportStarted, {});
                event(kSetupImportProgress, {Variant::text(L"pic_00002.jpg"), Variant::i4(3), Variant::i4(2)});
                // Another type's events leave the dialog alone.
                event(kSetupImportProgress, {Variant::text(L"setup.cfg"), Variant::i4(1), Variant::i4(1)}, 1);
                event(kSetupImportFailed, {Variant::i4(2)}, 1);
                // Taken after the events of type 1, so these lines also prove that those events
                // changed nothing.
                shown.push_back(lines());
                event(kSetupImportFailed, {Variant::i4(reason)});
                shown.push_back(lines());
                // After the end there is nothing left to cancel, so the Close button must have
                // taken the place of Cancel.
                EXPECT_TRUE(dialog.closeButton()->isWindowVisible());
                EXPECT_FALSE(dialog.cancelButton()->isWindowVisible());
                dialog.widget()->grab().save(QString::fromStdString(pngPath("SignageTransferFailed-" + std::to_string(reason))));
                platform::ui::sendMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
            });
            // Starts the check by message instead of a recorder's request, which is enough to open
            // the dialog. It is posted, so it is handled while dialogEnded pumps.
            platform::ui::postMessage(mainWindow().getSafeHwnd(), Zezoz2Dlg::WM_SIGNAGE_CHECK, 0, 0);
            ASSERT_TRUE(dialogEnded());
        }
    });
    const std::array<std::wstring, 3> sending = {L"Sending digital signage pictures...", L"pic_00002.jpg", L"2 / 3 files"};
    // The reasons run 2, 1, 0, with two entries each. Even positions hold the sending state and
    // odd ones the result, so position 3 belongs to reason 1.
    ASSERT_EQ(shown.size(), 6u);
    for (size_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(shown[i], sending);
    }
    // Failed to send keeps the last count; cancelled clears it; unknown fails too.
    EXPECT_EQ(shown[1], (std::array<std::wstring, 3>{L"Failed.", L"", L"2 / 3 files"}));
    EXPECT_EQ(shown[3][0], L"Cancelled.");
    EXPECT_EQ(shown[3][1], L"");
    EXPECT_EQ(shown[5], (std::array<std::wstring, 3>{L"Failed.", L"", L"2 / 3 files"}));
}

// A recorder that has not sent its setup screen leaves the loading notice over the viewer: Escape in the
// main window ends the session there, and the setup menu's remote setup is usable again.
TEST_F(RemoteSetupTest, EscapeEndsARemoteSetupThatIsStillLoading) {
    run([&] {
        RecorderConnection* connection = connectSetup();
        ASSERT_NE(connection, nullptr);
        PopupMenuItem* item = mainWindow().setupPopupMenu().findItem(1, false);
        ASSERT_NE(item, nullptr);
        // The item must be disabled first, or finding it enabled after Escape would prove nothing.
        EXPECT_NE(item->flags & PopupMenuItem::kDisabled, 0u);
        QTest::keyClick(mainWindow().widget()->windowHandle(), Qt::Key_Escape);
        // Checked from the recorder's side: the connection itself has to be closed, not just the
        // notice removed.
        EXPECT_TRUE(connection->waitForPeerClose());
        EXPECT_TRUE(pumpUntil([&] { return (item->flags & PopupMenuItem::kDisabled) == 0; }));
        // The session's end is told over the viewer, with the site's name.
        EXPECT_TRUE(pumpUntil([&] {
            // Exactly one message may show, so the loading notice must have gone when the end of
            // the session is told.
            const std::vector<std::wstring> shown = shownMessages();
            return shown.size() == 1 && shown[0].rfind(L"Lobby: ", 0) == 0;
        })) << ::testing::PrintToString(shownMessages());
    });
}
