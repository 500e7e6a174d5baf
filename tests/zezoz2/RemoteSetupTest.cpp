// Remote setup in the real main window: a setup session with the simulated recorder from the setup menu,
// the export and import requests answered through the file dialogs, the signage check with its progress
// dialog, the zone tools started with the password on a pipe, and the handlers' tables fed with the
// control's events.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <array>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <unistd.h>

#include "MessageWindows.h"
#include "ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SiteContainer.h"
#include "appdata/UserContainer.h"
#include "platform/com/Variant.h"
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
#include "zezoz2/ConnectionDialog.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/ProgressDialog.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

namespace fs = std::filesystem;
using platform::com::Variant;
using std::chrono::seconds;

namespace {

constexpr uint16_t kExportRequest = 0x30F;
constexpr uint16_t kFileGet = 0x400;
constexpr uint16_t kImportChunk = 0x402;
constexpr uint16_t kFeedback = 0x403;
constexpr DISPID kSetupDisconnected = 0x301;
constexpr DISPID kUpgradeReadyReceived = 0x302;
constexpr DISPID kUpgradeFailed = 0x304;
constexpr DISPID kExportReceived = 0x307;
constexpr DISPID kMotionZoneReady = 0x313;
constexpr DISPID kPrivacyZoneReady = 0x314;
constexpr int32_t kKorean = 1042;

Zezoz2Dlg& mainWindow() { return *ProgramState::mainWindow(); }

void fire(DISPID id, const std::vector<Variant>& args) {
    platform::com::ControlSite::EventArgs pointers;
    for (const Variant& arg : args) {
        pointers.push_back(&arg);
    }
    mainWindow().onControlEvent(id, pointers);
}

std::wstring text(const char* key) { return languageText(key); }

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

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture the control accepts for signage (640 x 360, 4:2:0), padded with zeros to the size given.
std::vector<uint8_t> signagePicture(const std::string& path, int hue, size_t size = 0) {
    EXPECT_TRUE(runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                            "color=c=0x" + std::to_string(100000 + hue * 111111).substr(0, 6) + ":size=640x360",
                            "-frames:v", "1", "-pix_fmt", "yuvj420p", path},
                           STDERR_FILENO)
                    .succeeded);
    std::vector<uint8_t> bytes = fileBytes(path);
    if (size > bytes.size()) {
        bytes.resize(size, 0);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return bytes;
}

// Saves the pictures of the message boxes it is given while it is active, then presses their first button.
class BoxPictures : public QObject {
public:
    BoxPictures() { qApp->installEventFilter(this); }
    ~BoxPictures() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* object, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(object);
        if (event->type() != QEvent::Show || !box || pngPath.empty()) {
            return false;
        }
        const std::string path = pngPath;
        pngPath.clear();
        QTimer::singleShot(0, box, [box, path, this] {
            box->grab().save(QString::fromStdString(path));
            texts.push_back(box->text().toStdWString());
            box->buttons().front()->click();
        });
        return false;
    }

    // The next box's picture; empty: boxes are left to the driver.
    std::string pngPath;
    std::vector<std::wstring> texts;
};

class RemoteSetupTest : public ProgramFixture {
protected:
    RemoteSetupTest() {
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
        users.close();
        // The zone tools reach the recorder's live port, two below its setup port.
        for (int attempt = 0; attempt < 50 && !_recorder; ++attempt) {
            _zone = std::make_unique<RecorderSimulator>();
            try {
                _recorder = std::make_unique<RecorderSimulator>(RecorderConfig(), static_cast<uint16_t>(_zone->port() + 2));
            } catch (const std::runtime_error&) {
            }
        }
        RecorderConfig config;
        config.rawOptions = {setuprecorder::signageOption()};
        _recorder->setConfig(config);
        _recorder->setPacketHandler(setuprecorder::handler(_behaviour));
        _zone->setPacketHandler(zonerecorder::handler(_answers));
        _behaviour->exportFile.resize(2500);
        for (size_t i = 0; i < _behaviour->exportFile.size(); ++i) {
            _behaviour->exportFile[i] = static_cast<uint8_t>(i * 13 + 1);
        }
    }

    Site storeSite() {
        auto site = std::make_unique<Site>(UniqueID::valueOf("5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a53"));
        site->setName("Lobby");
        site->setAddress("127.0.0.1");
        site->setLivePort(_zone->port());
        site->setSetupPort(_recorder->port());
        site->setCredentials("admin", true, "1234");
        Site copy = *site;
        EXPECT_TRUE(SiteContainer::getInstance()->add(site));
        return copy;
    }

    // The remote setup of the stored site from the setup menu's connection dialog; the recorder's side.
    RecorderConnection* connectSetup() {
        const Site site = storeSite();
        _driver.dialog<ConnectionDialog>([site](ConnectionDialog& dialog) {
            ConnectionSiteItem item;
            item.site() = site;
            platform::ui::sendMessage(mainWindow().getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE,
                                      reinterpret_cast<platform::ui::WPARAM>(&item), dialog.mode());
            platform::ui::postMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
        });
        mainWindow().remoteSetup();
        RecorderConnection* connection = _recorder->connection(0, seconds(20));
        EXPECT_NE(connection, nullptr);
        if (connection) {
            EXPECT_TRUE(pumpUntil([&] { return connection->loggedIn(); }, seconds(20)));
        }
        return connection;
    }

    // Runs the program logged in with the steps.
    void run(const std::function<void()>& steps) {
        _driver.login(ModalDriver::typeAndOk(L"operator", L"pass word"));
        _driver.finally([] { return mainWindow().isImsLoggedIn(); }, [&] {
            steps();
            closeMainWindow();
        });
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
    }

    // The next run of the import progress dialog: waits inside it until done holds, pictures it and closes it.
    void closeProgressWhen(std::function<bool()> done, std::string picture) {
        _driver.dialog<ProgressDialog>([done, picture, this](ProgressDialog& dialog) {
            EXPECT_TRUE(pumpUntil(done, seconds(20))) << picture;
            dialog.widget()->grab().save(QString::fromStdString(pngPath(picture)));
            _progressLines.push_back({dialog.getDlgItemText(ProgressDialog::kFirstLineId),
                                      dialog.getDlgItemText(ProgressDialog::kSecondLineId),
                                      dialog.getDlgItemText(ProgressDialog::kProgressTextId)});
            platform::ui::sendMessage(dialog.getSafeHwnd(), platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
        });
    }

    static std::wstring progressLine(uint32_t id) {
        ProgressDialog* dialog = mainWindow().importProgress();
        return dialog && dialog->getSafeHwnd() ? dialog->getDlgItemText(id) : L"";
    }

    static void useLanguage(int32_t language) {
        SetupBatch batch(*Setup::getInstance());
        batch.database().setInt(kSetupLanguage, language);
        batch.commit(0);
    }

    // Symlinks the built zone tools beside the program.
    void installZoneTools() {
        for (const char* tool : {"Zezavovozu", "Dovazoredo"}) {
            fs::create_symlink(fs::path(DVR_BIN_DIR) / tool, bin() + "/" + tool);
        }
    }

    ims::ImsSimulator _ims;
    std::unique_ptr<RecorderSimulator> _zone;
    std::unique_ptr<RecorderSimulator> _recorder;
    std::shared_ptr<setuprecorder::Behaviour> _behaviour = std::make_shared<setuprecorder::Behaviour>();
    std::shared_ptr<zonerecorder::Answers> _answers = std::make_shared<zonerecorder::Answers>();
    std::vector<std::array<std::wstring, 3>> _progressLines;
};

// The pids of the running children of this process started from the file.
std::vector<pid_t> childrenRunning(const std::string& file) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code error;
        if (fs::read_symlink(entry.path() / "exe", error) != fs::canonical(file, error)) {
            continue;
        }
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("PPid:", 0) == 0 && std::stoi(line.substr(5)) == getpid()) {
                found.push_back(std::stoi(name));
            }
        }
    }
    return found;
}

std::string cmdline(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST_F(RemoteSetupTest, JourneyFromTheSetupMenuThroughExportSignageAndTheMotionTool) {
    installZoneTools();
    const TempDir work;
    const std::string exported = work.file("lobby.cfg");
    const std::string pictures = work.file("signage");
    fs::create_directories(pictures + "/x.jpg");
    std::vector<uint8_t> expected;
    for (int i = 1; i <= 3; ++i) {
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
        EXPECT_TRUE(_ims.waitFor([&] {
            for (const ims::Request& event : _ims.received("ReportEvent")) {
                if (event.fields.count(u"EventType") && event.fields.at(u"EventType") == u"DeviceSetupStarted") {
                    return true;
                }
            }
            return false;
        }));

        // 2. An export of type 1 saved where the operator says.
        _driver.chooseFile(exported);
        setuprecorder::sendWord(*connection, kExportRequest, 101);
        EXPECT_TRUE(pumpUntil([&] { return fileBytes(exported) == _behaviour->exportFile; }, seconds(20)));

        // 3. A signage import: three pictures and a folder named like one.
        _driver.chooseFile(pictures);
        closeProgressWhen([&] { return progressLine(ProgressDialog::kFirstLineId) == text("IDS_MSG_COMPLETED"); },
                          "SignageImportCompleted-en");
        setuprecorder::sendWord(*connection, kFileGet, 3);
        ASSERT_TRUE(pumpUntil([&] { return _driver.dialogsDone() && !mainWindow().importProgress()->getSafeHwnd(); },
                              seconds(30)));
        EXPECT_TRUE(pumpUntil([&] { return setuprecorder::importedFile(*connection).size() >= expected.size(); }));
        EXPECT_EQ(setuprecorder::importedFile(*connection), expected);
        EXPECT_EQ(connection->receivedCount(0x401), 3u);

        // 4. The motion zone of camera 3: the real tool logs in with the password from the pipe.
        WireBytes motion;
        motion.u32(3).u16(1).u16(2).u16(3).u16(4);
        sendBody(*connection, 0x310, motion);
        ASSERT_TRUE(pumpUntil([&] { return _zone->connectionCount() > 0; }, seconds(20)))
            << ::testing::PrintToString(_driver.texts());
        RecorderConnection* zone = _zone->connection(0);
        ASSERT_NE(zone, nullptr) << ::testing::PrintToString(_driver.texts());
        EXPECT_TRUE(pumpUntil([&] { return zone->loggedIn(); }, seconds(20)));
        const std::vector<pid_t> tools = childrenRunning(bin() + "/Zezavovozu");
        ASSERT_EQ(tools.size(), 1u);
        tool = tools.front();
        toolLine = cmdline(tool);
        ::kill(tool, SIGTERM);
    });
    EXPECT_EQ(_progressLines.size(), 1u);
    EXPECT_NE(toolLine.find("/camera:3"), std::string::npos);
    EXPECT_NE(toolLine.find("/passwdfd:"), std::string::npos);
    EXPECT_EQ(toolLine.find("1234"), std::string::npos) << toolLine;
    const std::string log = sqliteShell(dataFile("system.log"), "SELECT type, message FROM log;");
    EXPECT_NE(log.find("51|Lobby (127.0.0.1)"), std::string::npos) << log;
}
