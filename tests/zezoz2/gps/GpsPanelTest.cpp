// The GPS page with a map page of the test's: the page it opens by the service's answer, the centring of
// the first fix, the read-out, the sentences that change nothing, the checker that brings the map online
// while the page is shown and only then, and the panel's end with scripts waiting.
#include <chrono>
#include <functional>
#include <thread>

#include <QCoreApplication>
#include <QThread>

#include "fixtures/PanelFixture.h"
#include "platform/ui/Window.h"
#include "support/net/LoopbackPort.h"
#include "zezoz2/gps/GpsPanel.h"
#include "support/ui/PumpUntil.h"

using namespace platform::ui;

namespace {

// The map page: what the panel loaded and ran, on the UI thread.
struct RecordedMap : GpsMapPage {
    std::vector<std::string> loads;
    std::vector<std::wstring> loadedScripts;
    std::vector<std::wstring> scripts;
    CRect rect;
    bool uiThread = true;
    void load(const std::string& path, const std::wstring& loadedScript) override {
        loads.push_back(path);
        loadedScripts.push_back(loadedScript);
    }
    void runScript(const std::wstring& script) override {
        uiThread = uiThread && QThread::currentThread() == qApp->thread();
        scripts.push_back(script);
    }
    void place(const CRect& place) override { rect = place; }
};

class GpsPanelTest : public PanelTest {
protected:
    GpsPanel& make(bool online, int32_t language = kEnglish, bool shown = true,
                   const std::string& checkHost = "127.0.0.1") {
        useEdition("DIVEZ11", language);
        if (online) {
            _port.open();
        }
        GpsPanel::Options options;
        options.folder = "/opt/zezoz2";
        options.settings.tileAddress = "http://127.0.0.1:1/{z}/{x}/{y}.png";
        options.settings.checkHost = checkHost;
        options.settings.checkPort = _port.port();
        options.online = {5, 5, 3, 5};
        _panel = std::make_unique<GpsPanel>(
            [this](CWnd&, const CRect& place) {
                auto map = std::make_unique<RecordedMap>();
                map->rect = place;
                _map = map.get();
                return map;
            },
            options);
        _panel->create(0, 0, 308, 534, _parent);
        _panel->setShown(shown);
        return *_panel;
    }
    void send(const std::wstring& sentence) {
        const size_t before = _handled;
        _panel->onSentence(sentence);
        // A marker task queued behind the sentence tells when the panel has handled it.
        runOnOwnerThread(_panel->getSafeHwnd(), [this] { ++_handled; });
        ASSERT_TRUE(pumpUntil([&] { return _handled > before; }));
    }
    LoopbackPort _port;
    std::unique_ptr<GpsPanel> _panel;
    RecordedMap* _map = nullptr;
    size_t _handled = 0;
};

const wchar_t* const kMunich = L"$GPRMC,123519,A,4807.038,N,01131.000,W,022.4,084.4,230394,003.1,W*6A";
// 51 bytes, the fields up to the course.
const std::wstring kMunichPrefix = L"$GPRMC,123519,A,4807.038,N,01131.000,W,022.4,084.4,";
const std::wstring kTilesScript = L"setTiles("
                                  L"\"http\\u003A\\u002F\\u002F127\\u002E0\\u002E0\\u002E1\\u003A1\\u002F\\u0"
                                  L"07Bz\\u007D\\u002F\\u007Bx\\u007D\\u002F\\u007By\\u007D\\u002Epng\")";

TEST_F(GpsPanelTest, TheFirstFixCentresTheMapOnceAndTheReadOutFollowsEverySentence) {
    GpsPanel& panel = make(true);
    ASSERT_TRUE(panel.isOnline());
    ASSERT_TRUE(_map);
    EXPECT_EQ(_map->loads, (std::vector<std::string>{"/opt/zezoz2/mapV3.html"}));
    EXPECT_EQ(_map->loadedScripts, (std::vector<std::wstring>{kTilesScript}));
    panel.setShown(false);
    panel.setShown(true);
    EXPECT_EQ(_map->loads.size(), 1u);
    EXPECT_EQ(_map->rect, CRect(CPoint(1, 116), CSize(306, 417)));
    send(kMunich);
    send(L"$GPRMC,123520,A,4807.100,N,01131.100,W,023.0,,230394,003.1,W*6A");
    EXPECT_FALSE(panel.isFirstFixPending());
    EXPECT_EQ(panel.readOut(), (std::array<std::wstring, 4>{L"48.118333", L"-11.518333", L"023.0", L""}));
    png(panel, "gps_panel_en");
    ASSERT_TRUE(pumpUntil([&] { return !_map->scripts.empty(); }));
    // A new playback selection centres again, and the speed goes to the map.
    panel.setFirstFixPending();
    send(kMunich);
    panel.fastPlay(4);
    ASSERT_TRUE(pumpUntil([&] { return _map->scripts.size() == 3; }));
    EXPECT_EQ(_map->scripts,
              (std::vector<std::wstring>{L"setCenter(48.117300, -11.516667)",
                                         L"setCenter(48.117300, -11.516667)", L"fastPlay(4)"}));
    EXPECT_TRUE(_map->uiThread);
}

TEST_F(GpsPanelTest, CraftedSentencesChangeNothing) {
    GpsPanel& panel = make(true);
    const std::wstring crafted[] = {
        kMunichPrefix + std::wstring(149, L'0'),
        L"$GPRMC,,,,,,,,,",
        L"$GPRMC,123519,A,inf,N,inf,W,inf,inf",
        L"$GPRMC,123,A,4807.038e400,N,01131.000,W",
        // A position without its time.
        L"$GPRMC,123,A,4807.038,N,01131.000,W,022.4,084.4",
        // 128 UTF-8 bytes: one over.
        kMunichPrefix + std::wstring(38, L'\u00e9') + L"x",
    };
    for (const std::wstring& sentence : crafted) {
        send(sentence);
    }
    EXPECT_TRUE(panel.isFirstFixPending());
    EXPECT_EQ(panel.readOut(), (std::array<std::wstring, 4>{}));
    // A script would have run by the time this marker script has.
    panel.fastPlay(1);
    ASSERT_TRUE(pumpUntil([&] { return !_map->scripts.empty(); }));
    EXPECT_EQ(_map->scripts, (std::vector<std::wstring>{L"fastPlay(1)"}));
    // 127 bytes still go.
    send(kMunichPrefix + std::wstring(38, L'\u00e9'));
    EXPECT_FALSE(panel.isFirstFixPending());
}

TEST_F(GpsPanelTest, OfflineTheNotFoundPageShowsUntilTheCheckerBringsTheMap) {
    GpsPanel& panel = make(false);
    EXPECT_FALSE(panel.isOnline());
    EXPECT_EQ(_map->loads, (std::vector<std::string>{"/opt/zezoz2/NotFound.html"}));
    EXPECT_EQ(_map->loadedScripts, (std::vector<std::wstring>{L""}));
    // A fix while offline is shown but centres nothing, and stays pending.
    send(kMunich);
    EXPECT_EQ(panel.readOut()[0], L"48.117300");
    EXPECT_TRUE(panel.isFirstFixPending());
    _port.open();
    ASSERT_TRUE(pumpUntil([&] { return panel.isOnline(); }));
    EXPECT_EQ(_map->loads.back(), "/opt/zezoz2/mapV3.html");
    EXPECT_EQ(_map->loadedScripts.back(), kTilesScript);
    send(kMunich);
    ASSERT_TRUE(pumpUntil([&] { return !_map->scripts.empty(); }));
    EXPECT_EQ(_map->scripts, (std::vector<std::wstring>{L"setCenter(48.117300, -11.516667)"}));
}

// Nothing asks the map service before the page is first shown, nor while it is hidden.
TEST_F(GpsPanelTest, TheServiceIsAskedOnlyWhileThePageIsShown) {
    GpsPanel& panel = make(false, kEnglish, false);
    _port.open();
    EXPECT_FALSE(pumpUntil([&] { return _port.connections() > 0; }, 300)) << "asked before the page was shown";
    EXPECT_EQ(_map, nullptr);
    panel.setShown(true);
    EXPECT_TRUE(panel.isOnline());
    EXPECT_EQ(_port.connections(), 1u);
    EXPECT_EQ(_map->loads, (std::vector<std::string>{"/opt/zezoz2/mapV3.html"}));
}

TEST_F(GpsPanelTest, HidingThePageStopsTheCheckAndShowingItStartsItAgain) {
    GpsPanel& panel = make(false);
    ASSERT_FALSE(panel.isOnline());
    panel.setShown(false);
    _port.open();
    // A check under way when the page was hidden may still end; no round follows it.
    EXPECT_FALSE(pumpUntil([&] { return _port.connections() > 1 || panel.isOnline(); }, 300))
        << "asked while hidden";
    const size_t hidden = _port.connections();
    panel.setShown(true);
    ASSERT_TRUE(pumpUntil([&] { return panel.isOnline(); }));
    EXPECT_EQ(_port.connections(), hidden + 3);
    EXPECT_EQ(_map->loads.back(), "/opt/zezoz2/mapV3.html");
}

// An empty check host turns the check off: the map loads as if the service answered.
TEST_F(GpsPanelTest, AnEmptyCheckHostAsksNothingAndLoadsTheMap) {
    GpsPanel& panel = make(false, kEnglish, true, "");
    EXPECT_TRUE(panel.isOnline());
    EXPECT_EQ(_map->loads, (std::vector<std::string>{"/opt/zezoz2/mapV3.html"}));
    EXPECT_EQ(_map->loadedScripts, (std::vector<std::wstring>{kTilesScript}));
}

TEST_F(GpsPanelTest, TheReadOutInKoreanAndTheEndWithScriptsWaiting) {
    GpsPanel& panel = make(true, kKorean);
    send(kMunich);
    png(panel, "gps_panel_ko");
    for (int32_t speed = 0; speed < 50; ++speed) {
        panel.fastPlay(speed);
    }
    const auto start = std::chrono::steady_clock::now();
    _panel.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

} // namespace
