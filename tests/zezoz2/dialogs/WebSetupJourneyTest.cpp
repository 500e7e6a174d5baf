// The recorder's web setup page through a remote setup connection of the real application: the simulated
// recorder announces its page (served on loopback), the main window opens it at 1100 x 900, and closing it
// ends the session; an address that is not on the web gets a box and ends the session as well.
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>

#include "BrowserTestSupport.h"
#include "fixtures/ProgramFixture.h"
#include "fixtures/StoredRecords.h"
#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/SiteContainer.h"
#include "appdata/UserContainer.h"
#include "platform/browser/BrowserEngine.h"
#include "support/SqliteShell.h"
#include "support/http/ScriptedHttpServer.h"
#include "support/ims/ImsSimulator.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/SetupRecorder.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/dialogs/WebSetupDialog.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

namespace {
// Dereferences the pointer unchecked, so call it only while the program has a main window. Here
// that means from driver steps that run inside runProgram.
Zezoz2Dlg& mainWindow() { return *ProgramState::mainWindow(); }

// Qt takes a plain function as message handler, which can capture nothing, so the test hands its
// list over through this pointer. While it is null, messages are dropped.
std::vector<std::string>* engineWarnings = nullptr;
void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (engineWarnings && type >= QtWarningMsg) {
        // The category goes in front so that a test can search for it, as in "qt.webengine...:
        // text". It may be null, and building a string from null is undefined.
        engineWarnings->push_back(std::string(context.category ? context.category : "") + ": " + message.toStdString());
    }
}

class WebSetupJourneyTest : public ProgramFixture {
protected:
    // Runs before runProgram, so the application finds its settings and its operator in place. The
    // simulator members are already constructed here, which is why the port can be written to the
    // ini file.
    WebSetupJourneyTest() {
        writeIni("[ZEZOZ2]\nLanguage=lang\nLnf=lnf/zezoz2\n\n[IMS]\nAddress1=\nPort1=\nAddress2=127.0.0.1\nPort2=" +
                 std::to_string(_ims.port()) + "\n");
        _recorder.setPacketHandler(setuprecorder::handler(std::make_shared<setuprecorder::Behaviour>()));
        // The default operator never logs in to the integration server: an operator with every right does.
        std::filesystem::create_directories(dataFile(""));
        UserContainer& users = *UserContainer::getInstance();
        users.open(dataFile("app.db"), false);
        users.addDefaultUser("Administrator");
        auto user = std::make_unique<User>();
        user->setName("operator");
        user->setPassword("pass word");
        // Sets all 32 right bits, so no missing right can stop the setup session.
        user->setAuthority(0xFFFFFFFFu);
        EXPECT_TRUE(users.add(user));
        users.close();
    }

    // The recorder announces the page; remote setup of its stored site starts once the operator is in.
    void startRemoteSetup(const std::string& page, std::function<void()> ended) {
        // The steps below are only queued here; they run later, inside runProgram.
        RecorderConfig config;
        config.rawOptions = {setuprecorder::webSetupOption(page), setuprecorder::signageOption()};
        _recorder.setConfig(config);
        _driver.login(ModalDriver::typeAndOk(L"operator", L"pass word"));
        // The callback is copied into the steps because they run after this method has returned.
        // The fixture itself outlives the run, so capturing this is enough for the rest.
        _driver.finally([] { return mainWindow().isImsLoggedIn(); }, [this, ended] {
            auto site = localSite("5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a53", "Front", _recorder.port(), std::nullopt);
            site->setSetupPort(_recorder.port());
            ConnectionSiteItem item;
            // Copied before add, which is handed the unique_ptr itself and may leave it empty.
            item.site() = *site;
            EXPECT_TRUE(SiteContainer::getInstance()->add(site));
            // The item lives on the stack and travels as a bare pointer. That works because
            // sendMessage returns only after the window has handled the message.
            platform::ui::sendMessage(mainWindow().getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE,
                                      reinterpret_cast<platform::ui::WPARAM>(&item), 2);
            // The session has ended once the window has logged its end.
            _driver.finally([this] { return setupLog().find("52|Front (127.0.0.1)") != std::string::npos; },
                            [ended] {
                                // Runs before the main window closes, so a test can still read
                                // from the running program, such as its language texts.
                                ended();
                                closeMainWindow();
                            });
        });
    }

    std::string setupLog() { return sqliteShell(dataFile("system.log"), "SELECT type, message FROM log;"); }

    // What the recorder and the integration server saw of the session.
    void expectSessionStartedAndEnded() {
        RecorderConnection* setup = _recorder.connection(0);
        ASSERT_NE(nullptr, setup);
        EXPECT_TRUE(setup->loggedIn());
        EXPECT_TRUE(setup->waitForPeerClose());
        const std::string log = setupLog();
        EXPECT_NE(std::string::npos, log.find("51|Front (127.0.0.1)")) << log;
        EXPECT_NE(std::string::npos, log.find("52|Front (127.0.0.1)")) << log;
        std::vector<std::u16string> events;
        for (const ims::Request& event : _ims.received("ReportEvent")) {
            events.push_back(event.fields.at(u"EventType"));
        }
        // Comparing whole lists checks the number and the order too: a repeated, missing or
        // swapped event fails.
        EXPECT_EQ((std::vector<std::u16string>{u"DeviceSetupStarted", u"DeviceSetupEnded"}), events);
    }

    ims::ImsSimulator _ims;
    RecorderSimulator _recorder;
    ScriptedHttpServer _http;
};
} // namespace

// The callbacks fill locals while runProgram is busy, and the checks follow once the program has
// ended. That order also lets the test see that no browser and no engine is left.
TEST_F(WebSetupJourneyTest, TheAnnouncedPageOpensAt1100x900AndClosingItEndsTheSession) {
    // Queued before the program starts, so the reply is ready when the page is requested.
    _http.play(HttpScript::reply(colouredPage("DVR Web Setup", "#cc3366", "<h1>Network</h1>")));
    std::wstring title;
    QSize size;
    bool coloured = false;
    std::size_t popups = 0;
    std::vector<std::string> warnings;
    _driver.dialog<WebSetupDialog>([&](WebSetupDialog& dialog) {
        // The width test keeps x = 600 inside the picture. Setting the alpha bits makes the pixel
        // comparable with qRgb, whose result is opaque: 0x00cc3366 and 0xffcc3366 both match.
        const QImage picture = pictureWhen(dialog.browser(), [](const QImage& shown) {
            return shown.width() > 600 && (shown.pixel(600, 600) | 0xff000000) == qRgb(0xcc, 0x33, 0x66);
        });
        coloured = (picture.pixel(600, 600) | 0xff000000) == qRgb(0xcc, 0x33, 0x66);
        title = scriptResult(dialog.browser(), L"document.title").toString().toStdWString();
        size = dialog.widget()->size();
        dialog.widget()->grab().save(QString::fromStdString(pngPath("WebSetupJourney")));
        // A pop-up the page opens is still open when the operator closes the page.
        Waiter opened;
        WindowAnswerer answerer([&](QWidget* window) {
            // The cast gives null for a window that is not a browser, and the answerer then
            // declines it. Only a browser that says it is a pop-up ends the wait below.
            auto* popup = dynamic_cast<platform::browser::Browser*>(platform::ui::CWnd::fromWidget(window));
            if (popup && popup->isPopup()) {
                opened.set();
            }
            return popup != nullptr;
        });
        _http.play(HttpScript::reply(colouredPage("Help", "#ffffff")));
        // The reply to /help has to be queued before this opens it. The trailing 1 makes the
        // script's value a plain number instead of the window object.
        dialog.browser().runScript(L"window.open('/help'); 1");
        opened.wait();
        popups = dialog.clientHandler().popupCount();
        // The list is set before the handler is installed, and the handler before the dialog ends,
        // so messages from the whole shutdown are caught.
        engineWarnings = &warnings;
        qInstallMessageHandler(keepWarnings);
        dialog.endDialog(platform::ui::IDCANCEL);
    });
    startRemoteSetup("http://" + _http.address() + "/setup", [] {});
    EXPECT_EQ(Zezoz2App::kExitClosed, runProgram({}));
    // Qt's default handler returns before the pointer is cleared and before the local list goes
    // out of scope.
    qInstallMessageHandler(nullptr);
    engineWarnings = nullptr;

    EXPECT_EQ(L"DVR Web Setup", title);
    EXPECT_EQ(QSize(1100, 900), size);
    EXPECT_TRUE(coloured);
    EXPECT_EQ(1u, popups);
    EXPECT_EQ(0u, platform::browser::BrowserEngine::browserCount());
    EXPECT_FALSE(platform::browser::BrowserEngine::isStarted());
    // From the page's close to the program's end, the engine has nothing to warn of.
    for (const std::string& warning : warnings) {
        EXPECT_EQ(std::string::npos, warning.find("qt.webengine")) << warning;
        EXPECT_EQ(std::string::npos, warning.find("Release of profile")) << warning;
    }
    expectSessionStartedAndEnded();
}

TEST_F(WebSetupJourneyTest, AnUnreachablePageClosedStillEndsTheSession) {
    std::string gone;
    {
        // Lives just long enough to lend a real loopback address. After the block its server is
        // gone and nothing answers there.
        ScriptedHttpServer closed;
        gone = "http://" + closed.address() + "/setup";
    }
    bool shown = false;
    _driver.dialog<WebSetupDialog>([&](WebSetupDialog& dialog) {
        // Nothing has loaded, and the operator closes the dialog.
        shown = dialog.isWindowVisible();
        dialog.endDialog(platform::ui::IDCANCEL);
    });
    startRemoteSetup(gone, [] {});
    EXPECT_EQ(Zezoz2App::kExitClosed, runProgram({}));
    EXPECT_TRUE(shown);
    expectSessionStartedAndEnded();
}

// One refused address; the name becomes the last part of the test's name.
struct RefusedAddress {
    const char* name;
    std::string address;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const RefusedAddress& c, std::ostream* out) { *out << c.name; }

class RefusedWebSetupAddressTest : public WebSetupJourneyTest, public ::testing::WithParamInterface<RefusedAddress> {};

TEST_P(RefusedWebSetupAddressTest, GetsABoxAndEndsTheSessionWithoutOpeningAPage) {
    std::wstring expected;
    // Capturing by reference is fine because the callback runs inside runProgram below, while
    // these locals exist.
    startRemoteSetup(GetParam().address, [&] {
        std::wstring text = languageText("IDS_WEB_SETUP_ADDRESS_REFUSED");
        // Puts the address in place of the two characters %s; for the empty address they simply
        // vanish. Widening character by character suits these ASCII addresses.
        text.replace(text.find(L"%s"), 2, std::wstring(GetParam().address.begin(), GetParam().address.end()));
        expected = text;
    });
    EXPECT_EQ(Zezoz2App::kExitClosed, runProgram({}));
    const std::vector<std::wstring> boxes = _driver.texts();
    EXPECT_NE(boxes.end(), std::find(boxes.begin(), boxes.end(), expected));
    // Accepts an engine that never started as well as one without browsers; the count is read only
    // if the engine runs.
    EXPECT_FALSE(platform::browser::BrowserEngine::isStarted() && platform::browser::BrowserEngine::browserCount());
    expectSessionStartedAndEnded();
}

// GoogleTest needs unique names of letters, digits and underscores here, so the short names are
// used and not the addresses.
INSTANTIATE_TEST_SUITE_P(Addresses, RefusedWebSetupAddressTest,
                         ::testing::Values(RefusedAddress{"file", "file:///etc/passwd"},
                                           RefusedAddress{"javascript", "javascript:alert(1)"},
                                           RefusedAddress{"data", "data:text/html,<b>x</b>"},
                                           RefusedAddress{"ftp", "ftp://127.0.0.1/"},
                                           RefusedAddress{"relative", "setup.html"},
                                           RefusedAddress{"empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });
