// The real application with a stored site on the recorder simulator, which announces GPS data: the GPS
// page's read-out of the data frames, the map page on tiles of a local server centred once, the page
// "NotFound.html" while the map service is away, and crafted sentences that change nothing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "fixtures/MessageWindows.h"
#include "fixtures/ProgramFixture.h"
#include "fixtures/StoredRecords.h"
#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/Setup.h"
#include "appdata/SetupDatabase.h"
#include "appdata/SetupKeys.h"
#include "appdata/SiteContainer.h"
#include "platform/com/Variant.h"
#include "support/http/ScriptedHttpServer.h"
#include "support/net/LoopbackPort.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "uikit/ImageButton.h"
#include "zezoz2/gps/GpsBrowserPage.h"
#include "zezoz2/gps/GpsPanel.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "support/ui/PumpUntil.h"

namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

constexpr uint8_t kGpsDataOption = 27;
constexpr uint32_t kGpsTab = 4151;
constexpr DISPID kPlaybackGpsSentenceReceived = 0x10E;
const char* const kMunich = "$GPRMC,123519,A,4807.038,N,01131.000,W,022.4,084.4,230394,003.1,W*6A";
const char* const kLater = "$GPRMC,123520,A,4807.100,N,01131.100,W,023.0,,230394,003.1,W*6A";

Zezoz2Dlg& mainWindow() {
    return *ProgramState::mainWindow();
}

void command(uint32_t id) {
    platform::ui::sendMessage(mainWindow().getSafeHwnd(), platform::ui::WM_COMMAND, id, 0);
}

// A tile of the map server: a PNG of one colour.
std::string tileReply() {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0x40, 0xA0, 0x60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(bytes.size()) +
           "\r\nConnection: close\r\n\r\n" + bytes.toStdString();
}

class MainWindowGpsTest : public ProgramFixture {
protected:
    MainWindowGpsTest() : _recorder(config()), _stream(_recorder, {}) {
        const fs::path built(DVR_BIN_DIR);
        for (const char* page : {"mapV3.html", "NotFound.html"}) {
            fs::copy_file(built / page, fs::path(_bin) / page);
        }
        fs::copy(built / "leaflet", fs::path(_bin) / "leaflet", fs::copy_options::recursive);
        const std::string tiles = tileReply();
        for (int reply = 0; reply < 64; ++reply) {
            _tiles.play(HttpScript::raw(tiles));
        }
        writeIni(defaultIni() + "\n[GPS]\nTileAddress=http://" + _tiles.address() +
                 "/{z}/{x}/{y}.png\nCheckHost=127.0.0.1\nCheckPort=" + std::to_string(_check.port()) + "\n");
    }

    static RecorderConfig config() {
        RecorderConfig config;
        config.cameraCount = 16;
        config.switches = {kGpsDataOption};
        return config;
    }

    // Stores a setting in the setup database the program opens.
    void storeSetting(const std::function<void(SetupDatabase&)>& write) {
        ::Setup& setup = *::Setup::getInstance();
        std::filesystem::create_directories(dataFile(""));
        setup.open(dataFile("setup.db"));
        {
            SetupBatch batch(setup);
            write(batch.database());
            batch.commit(0);
        }
        setup.close();
    }

    // Connects the stored site of the simulator and shows the GPS page once its tab is enabled.
    void connectAndShowGpsPage() {
        Zezoz2Dlg& window = mainWindow();
        auto site = localSite("5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a01", "Front", _recorder.port());
        ConnectionSiteItem item;
        item.site() = *site;
        ASSERT_TRUE(SiteContainer::getInstance()->add(site));
        platform::ui::sendMessage(window.getSafeHwnd(), Zezoz2Dlg::WM_CONNECT_SITE,
                                  reinterpret_cast<platform::ui::WPARAM>(&item), 0);
        ASSERT_TRUE(pumpUntil([&] { return window.connectionState() == Zezoz2Dlg::kConnected; }));
        ASSERT_TRUE(pumpUntil([&] { return window.button(kGpsTab)->isWindowEnabled(); }));
        command(4120);
        command(kGpsTab);
        ASSERT_TRUE(window.gpsPanel()->isWindowVisible());
        ASSERT_TRUE(pumpUntil([&] { return browser() != nullptr; }));
    }

    platform::browser::Browser* browser() {
        auto* page = dynamic_cast<GpsBrowserPage*>(mainWindow().gpsPanel()->map());
        return page ? &page->browser() : nullptr;
    }

    // The value of a script in the map page.
    QVariant pageValue(const std::wstring& script) {
        QVariant value;
        bool done = false;
        if (!browser()->runScript(script, [&](const QVariant& result) {
                value = result;
                done = true;
            })) {
            ADD_FAILURE() << "no script run";
            return value;
        }
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return value;
    }

    bool pageShows(const std::wstring& title) {
        return pumpUntil([&] { return browser()->title() == title; }, 30000);
    }

    // A data frame of camera 0 with the sentence (its text after data word A, the data byte, the three
    // codes and data word B).
    void sendSentence(const std::string& sentence) {
        std::vector<uint8_t> data(96, 0);
        std::copy(sentence.begin(), sentence.end(), data.begin() + 12);
        liverecorder::sendData(*_recorder.connection(0), 0, data);
    }

    // Waits until the scripts queued so far have run in the page.
    void scriptsRun() {
        mainWindow().gpsPanel()->fastPlay(1);
        ASSERT_TRUE(
            pumpUntil([&] { return pageValue(L"lastCall && lastCall.name").toString() == "fastPlay"; }));
        ASSERT_EQ(pageValue(L"lastCall = null").isNull(), true);
    }

    void fireSentence(const std::string& sentence) {
        const Variant args[] = {Variant::text(L""), Variant::text(L""), Variant::text(L""), Variant::i2(0),
                                Variant::text(std::wstring(sentence.begin(), sentence.end()))};
        platform::com::ControlSite::EventArgs pointers;
        for (const Variant& arg : args) {
            pointers.push_back(&arg);
        }
        mainWindow().onControlEvent(kPlaybackGpsSentenceReceived, pointers);
    }

    void run(const std::function<void()>& walk) {
        _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
        bool walked = false;
        _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); },
                        [&] {
                            walk();
                            walked = !::testing::Test::HasFatalFailure();
                            closeMainWindow();
                        });
        EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
        EXPECT_TRUE(walked);
    }

    LoopbackPort _check;
    ScriptedHttpServer _tiles;
    RecorderSimulator _recorder;
    LiveStreamer _stream;
};

TEST_F(MainWindowGpsTest, DataFramesFillTheReadOutAndTheFirstFixCentresTheMapOnce) {
    _check.open();
    // The recorder is gone for good at the end: no reconnection brings the tab back.
    storeSetting([](SetupDatabase& database) { database.setBool(kSetupLiveReconnectable, false); });
    run([&] {
        connectAndShowGpsPage();
        GpsPanel& panel = *mainWindow().gpsPanel();
        EXPECT_TRUE(panel.isOnline());
        ASSERT_TRUE(pageShows(L"GPS map"));
        sendSentence(kMunich);
        ASSERT_TRUE(pumpUntil([&] { return panel.readOut()[0] == L"48.117300"; }));
        sendSentence(kLater);
        ASSERT_TRUE(pumpUntil([&] { return panel.readOut()[0] == L"48.118333"; }));
        EXPECT_EQ(panel.readOut(), (std::array<std::wstring, 4>{L"48.118333", L"-11.518333", L"023.0", L""}));
        ASSERT_TRUE(pumpUntil([&] { return pageValue(L"centerCount").toInt() >= 1; }));
        scriptsRun();
        EXPECT_EQ(pageValue(L"centerCount").toInt(), 1);
        EXPECT_NEAR(pageValue(L"marker.getLatLng().lat").toDouble(), 48.1173, 1e-6);
        EXPECT_NEAR(pageValue(L"marker.getLatLng().lng").toDouble(), -11.516667, 1e-6);
        // The tiles came from the local server, asked for by a browser that names itself.
        ASSERT_TRUE(pumpUntil([&] { return !_tiles.requests().empty(); }));
        const std::string request = _tiles.requests().front();
        EXPECT_EQ(request.rfind("GET /", 0), 0u) << request;
        EXPECT_NE(request.find(".png HTTP/1.1"), std::string::npos) << request;
        EXPECT_NE(request.find("User-Agent: Mozilla/"), std::string::npos) << request;
        ASSERT_TRUE(pumpUntil([&] {
            return pageValue(L"document.querySelectorAll('img.leaflet-tile-loaded').length").toInt() > 0;
        }));
        grabMainWindowWithMessages().save(QString::fromStdString(pngPath("MainWindowGps")));

        // Crafted sentences, of live viewing and of playback, change nothing and never move the map, even
        // with a fix pending; the next real fix, behind them on the same connection, is the one centred.
        panel.setFirstFixPending();
        const std::string crafted[] = {
            std::string(kMunich).substr(0, 51) + std::string(149, '0'),
            "$GPRMC,,,,,,,,,",
            "$GPRMC,123519,A,inf,N,inf,W,inf,inf",
            "$GPRMC,123,A,3351.000,S,15112.000,E,0,,",
        };
        for (const std::string& sentence : crafted) {
            fireSentence(sentence);
            EXPECT_EQ(panel.readOut()[0], L"48.118333") << sentence;
            if (sentence.size() <= 84) {
                sendSentence(sentence);
            }
        }
        EXPECT_TRUE(panel.isFirstFixPending());
        sendSentence(kMunich);
        ASSERT_TRUE(pumpUntil([&] { return panel.readOut()[0] == L"48.117300"; }));
        ASSERT_TRUE(pumpUntil([&] { return pageValue(L"centerCount").toInt() == 2; }));
        scriptsRun();
        EXPECT_EQ(pageValue(L"centerCount").toInt(), 2);
        EXPECT_NEAR(pageValue(L"marker.getLatLng().lat").toDouble(), 48.1173, 1e-6);
        EXPECT_NEAR(pageValue(L"marker.getLatLng().lng").toDouble(), -11.516667, 1e-6);

        // The recorder gone, the GPS tab is disabled and the text-in page shows.
        _recorder.connection(0)->close();
        ASSERT_TRUE(pumpUntil([&] { return !mainWindow().button(kGpsTab)->isWindowEnabled(); }));
        EXPECT_TRUE(pumpUntil([&] { return mainWindow().textInPanel()->isWindowVisible(); }));
        EXPECT_FALSE(panel.isWindowVisible());
    });
}

TEST_F(MainWindowGpsTest, TheNotFoundPageShowsUntilTheServiceAnswersAndTheCheckerLoadsTheMap) {
    // In Korean, for the page's picture.
    storeSetting([](SetupDatabase& database) { database.setInt("display/Language", 1042); });
    run([&] {
        connectAndShowGpsPage();
        GpsPanel& panel = *mainWindow().gpsPanel();
        EXPECT_FALSE(panel.isOnline());
        ASSERT_TRUE(pageShows(L"GPS map not found"));
        sendSentence(kMunich);
        ASSERT_TRUE(pumpUntil([&] { return panel.readOut()[0] == L"48.117300"; }));
        grabMainWindowWithMessages().save(QString::fromStdString(pngPath("MainWindowGpsNotFound-ko")));
        _check.open();
        ASSERT_TRUE(pageShows(L"GPS map"));
        ASSERT_TRUE(pumpUntil([&] { return panel.isOnline(); }, 30000));
        sendSentence(kMunich);
        ASSERT_TRUE(pumpUntil([&] { return pageValue(L"centerCount").toInt() == 1; }));
        EXPECT_NEAR(pageValue(L"lastCall.longitude").toDouble(), -11.516667, 1e-6);
    });
}

} // namespace
