// The main window's tables: places of the toolbar and the panels by the theme, the minimum size, the
// bandwidth texts, pages, disconnection reasons and the site a command line names.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "appdata/RecordText.h"
#include "appdata/SiteContainer.h"
#include "lnf/Lnf.h"
#include "lnf/StringTable.h"
#include "oem/OemCode.h"
#include "platform/sys/CodePage.h"
#include "support/TempDir.h"
#include "zezoz2/CommandLineSite.h"
#include "zezoz2/DisconnectReasons.h"
#include "zezoz2/MainWindowLayout.h"

using platform::gfx::CPoint;
using platform::gfx::CRect;
using platform::gfx::CSize;
namespace Layout = zezoz2::MainWindowLayout;

namespace {

// The built theme: layout 1 is 1024 x 620, the panels 220 and 240 wide.
const Lnf& theme() {
    // The function-local static loads the theme on the first call and keeps it for the whole run.
    // The tests share this one object, which is const so that none of them can change what another
    // one measures.
    static const Lnf lnf(platform::sys::utf8ToWide(std::string(DVR_BIN_DIR) + "/lnf/zezoz2"));
    return lnf;
}

// Each call loads a fresh table, and the caller owns it. The tables come from the built lang
// directory under DVR_BIN_DIR, so the expected texts depend on what the build put there.
std::unique_ptr<StringTable> language(const char* file) {
    auto table = std::make_unique<StringTable>();
    table->load(platform::sys::utf8ToWide(std::string(DVR_BIN_DIR) + "/lang/" + file));
    return table;
}

TEST(MainWindowTablesTest, ToolbarControlsFollowTheirAlignmentPairsAndThePanels) {
    struct Case {
        int32_t layout;
        CSize client;
        Layout::Panels panels;
        CPoint place;
    };
    // The design size is layout 1 itself, so a control must stay exactly where its layout puts it.
    // The wide client adds 460 to the width and 80 to the height, and the expected places differ
    // by those amounts.
    const CSize design(1024, 620), wide(1484, 700);
    // Control 100 keeps 1024 - 998 = 26 from the right edge, so in the wide client it stands at
    // 1484 - 26 = 1458, whatever panels are open. Control 113 moves down by 80, from 584 to 664,
    // and right by the left panel's 220, from 12 to 232. The right panel alone does not move it.
    const Case cases[] = {
        {107, wide, {true, true}, {12, 4}},          // left top: where the layout says
        {100, design, {}, {998, 6}},                 // right top: kept from the right edge
        {100, wide, {true, true}, {1458, 6}},
        {113, design, {}, {12, 584}},                // centre bottom: moved by the left panel, kept from the bottom
        {113, wide, {true, false}, {232, 664}},
        {113, wide, {false, true}, {12, 664}},
        {123, wide, {}, {0, (700 - 48) / 2}},        // middle: centred
    };
    for (const Case& c : cases) {
        const LnfLayout layout = theme().getLayout(c.layout);
        // The control's own layout size is passed along because centring depends on it: with a
        // height of 48 in a client of 700, the top is (700 - 48) / 2 = 326.
        EXPECT_EQ(Layout::toolbarPlace(theme(), c.layout, CSize(layout.width, layout.height), c.client, c.panels),
                  c.place)
            << c.layout << " " << c.client.cx << " " << c.panels.left << c.panels.right;
    }
}

// The left toggles stand at the client's edge when the panel is closed and at 220 when it is open.
// The right ones mirror this with the toggle's own width taken off: 1484 - 8 = 1476 closed, 1484 -
// 320 - 8 = 1156 open.
TEST(MainWindowTablesTest, PanelTogglesViewerAndPanelsBySize) {
    const CSize client(1484, 700), toggle(8, 48);
    const Layout::Panels both{true, true}, none{};
    EXPECT_EQ(Layout::togglePlace(theme(), 4118, toggle, client, none), CPoint(0, 326));
    EXPECT_EQ(Layout::togglePlace(theme(), 4119, toggle, client, both), CPoint(220, 326));
    EXPECT_EQ(Layout::togglePlace(theme(), 4120, toggle, client, none), CPoint(1476, 326));
    EXPECT_EQ(Layout::togglePlace(theme(), 4121, toggle, client, both), CPoint(1156, 326));
    // The viewer fills what the panels leave and grows with the height.
    EXPECT_EQ(Layout::viewerRect(theme(), CSize(1024, 620), none), CRect(8, 36, 1016, 568));
    // Margins of 8 at the sides, 36 above and 52 below stay the same at both sizes. Here the left
    // edge is 220 + 8 = 228, the right edge 1484 - 320 - 8 = 1156 and the bottom 700 - 52 = 648.
    EXPECT_EQ(Layout::viewerRect(theme(), client, both), CRect(228, 36, 1156, 648));
    EXPECT_EQ(Layout::treeSize(theme(), 9, client), CSize(204, 540));
    EXPECT_EQ(Layout::rightPageRect(theme(), client), CRect(1168, 36, 1476, 650));
    // The three search panels are 272 high and end where the viewer does.
    for (const int32_t layout : {210, 211, 212}) {
        // The bottom is the viewer's 648, so the top is 648 - 272 = 376. The sides are the
        // viewer's too.
        EXPECT_EQ(Layout::searchPanelRect(theme(), layout, client, both), CRect(228, 376, 1156, 648)) << layout;
    }
    EXPECT_EQ(Layout::bandwidthIconPlace(theme(), client, both), CPoint(1000, 668));
    EXPECT_EQ(Layout::bandwidthTextRect(theme(), client, none), CRect(800, 664, 1000, 688));
}

// An open panel adds its full width to the 1024 of layout 1: 220 for the left, 320 for the right,
// 540 for both. The height stays 620 in each case.
TEST(MainWindowTablesTest, TheMinimumSizeIsLayoutOneAndTheOpenPanels) {
    EXPECT_EQ(Layout::minimumSize(theme(), {}), CSize(1024, 620));
    EXPECT_EQ(Layout::minimumSize(theme(), {true, false}), CSize(1244, 620));
    EXPECT_EQ(Layout::minimumSize(theme(), {false, true}), CSize(1344, 620));
    EXPECT_EQ(Layout::minimumSize(theme(), {true, true}), CSize(1564, 620));
}

// The unit follows from the raw value, and only then is the number rounded to one decimal. So
// 999.95 is still below 1000 and reads 1000.0bps instead of 1.0kbps. From 1e9 on no number is
// shown, only the label.
TEST(MainWindowTablesTest, BandwidthUnitsAreChosenBeforeRounding) {
    const std::pair<double, std::wstring> cases[] = {
        {0.0, L"BANDWIDTH:0.0bps"},          {999.95, L"BANDWIDTH:1000.0bps"}, {1000.0, L"BANDWIDTH:1.0kbps"},
        {999999.9, L"BANDWIDTH:1000.0kbps"}, {2.5e6, L"BANDWIDTH:2.5Mbps"},   {1e9, L"BANDWIDTH:"},
        {5e12, L"BANDWIDTH:"},
    };
    const auto english = language("English.lng");
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(Layout::bandwidthText(*english, value), text) << value;
    }
    // No reading yet: the label alone.
    EXPECT_EQ(Layout::bandwidthText(*english, std::nullopt), L"BANDWIDTH:");
}

TEST(MainWindowTablesTest, BandwidthLabelComesFromTheLanguageTable) {
    // The temporary table lives until the end of the full expression, which is long enough for the
    // call that reads it.
    EXPECT_EQ(Layout::bandwidthText(*language("Korean.lng"), 2.5e6), L"대역폭:2.5Mbps");
    // A table without the text keeps the English label.
    EXPECT_EQ(Layout::bandwidthText(StringTable(), 0.0), L"BANDWIDTH:0.0bps");
}

// Camera indexes start at 0. With 9 tiles, camera 10 is on the second page, 9 to 17, and with only
// 16 cameras that page ends at 15. Layout 8 has no tiles, and both ends must then be 0 without a
// division by the tile count.
TEST(MainWindowTablesTest, PagesOfALayout) {
    EXPECT_EQ(Layout::tilesOf(2), 9);
    EXPECT_EQ(Layout::tilesOf(8), 0);
    EXPECT_EQ(Layout::firstCameraOfPage(10, 2), 9);
    EXPECT_EQ(Layout::lastCameraOfPage(10, 2, 64), 17);
    EXPECT_EQ(Layout::lastCameraOfPage(10, 2, 16), 15);
    EXPECT_EQ(Layout::firstCameraOfPage(10, 8), 0);
    EXPECT_EQ(Layout::lastCameraOfPage(10, 8, 64), 0);
}

TEST(MainWindowTablesTest, DisconnectionReasonTexts) {
    struct Case {
        int32_t code;
        int32_t oem;
        const char* key;
    };
    // The program variant changes the text for codes 20 and 21, where kOemDIVEZ11_Oakt gets one
    // common key for a wrong user and a wrong password. The last four rows are codes without a
    // text of their own, which fall back to IDS_DISCONNECTED.
    const Case cases[] = {
        {3, kOemDIVEZ11, "IDS_NETWORK_DOWN"},
        {9, kOemDIVEZ11, "IDS_REMOTE_SITE_RESET_CONNECTION"},
        {15, kOemDIVEZ11, "IDS_PROTOCOL_NOT_SUPPORTED"},
        {17, kOemDIVEZ11, "IDS_PROTOCOL_NOT_SUPPORTED"},
        {20, kOemDIVEZ11, "IDS_UNKNOWN_USER"},
        {20, kOemDIVEZ11_Oakt, "IDS_INVALID_USER_PASSWORD"},
        {21, kOemDIVEZ11, "IDS_INVALID_PASSWORD"},
        {21, kOemDIVEZ11_Oakt, "IDS_INVALID_USER_PASSWORD"},
        {22, kOemDIVEZ11_Oakt, "IDS_PERMISSION_DENIED"},
        {28, kOemDIVEZ11, "IDS_STORAGE_FORMMATED"},
        {30, kOemDIVEZ11, "IDS_DATA_READ_FAIL"},
        {2, kOemDIVEZ11, "IDS_DISCONNECTED"},
        {14, kOemDIVEZ11, "IDS_DISCONNECTED"},
        {27, kOemDIVEZ11, "IDS_DISCONNECTED"},
        {31, kOemDIVEZ11, "IDS_DISCONNECTED"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(zezoz2::disconnectReasonKey(c.code, c.oem), c.key) << c.code << " " << c.oem;
    }
}

// SiteContainer is a singleton, so each test opens it on a database in its own temporary
// directory. TearDown closes it before _dir is destroyed and before the next test opens another.
class CommandLineSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        SiteContainer::getInstance()->open(_dir.file("app.db"), true);
        _stored = add("Front", "aa:bb:cc:00:11:22", "1234");
        add("Back", "AA:BB:CC:00:11:33", "abcd");
        // Read back as the program meets them.
        SiteContainer::getInstance()->close();
        // Reopening the same file makes the lookups work on sites read from the database, not on
        // the objects that add() handed over.
        SiteContainer::getInstance()->open(_dir.file("app.db"), true);
    }
    void TearDown() override { SiteContainer::getInstance()->close(); }

    Site add(const char* name, const char* mac, const char* password) {
        // The id depends only on the first letter: F gives the one ending in 01, any other name
        // the one ending in 02. A third site would need an id of its own here.
        auto site = std::make_unique<Site>(UniqueID::valueOf(name[0] == 'F' ? "5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a01"
                                                                             : "5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a02"));
        site->setName(name);
        site->setAddress("10.0.0.1");
        site->setMac(mac);
        site->setCredentials("admin", false, password);
        // The copy is taken first because the container is given the unique_ptr itself, and the
        // object may no longer be readable through it after the call.
        Site copy = *site;
        EXPECT_TRUE(SiteContainer::getInstance()->add(site));
        return copy;
    }

    TempDir _dir;
    Site _stored;
};

TEST_F(CommandLineSiteTest, TheIdThenTheMacThenTheNamedAddress) {
    struct Case {
        const char* name;
        std::wstring id, mac, siteName, address;
        int32_t port;
        bool playback;
        std::string expected;  // the site's name; empty for none
    };
    const std::wstring deleted = L"5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4aff";
    // The first row gives Back's id with Front's MAC, so the id must win. An id that is unknown or
    // malformed falls through to the MAC. The MAC is compared with case, so AA does not match
    // Front's stored aa. The named address comes last and needs a port other than 0.
    const Case cases[] = {
        {"stored id", L"5b1e7a20-4c3d-4e5f-8a9b-0c1d2e3f4a02", L"aa:bb:cc:00:11:22", L"", L"", 0, false, "Back"},
        {"deleted id, valid MAC", deleted, L"aa:bb:cc:00:11:22", L"", L"", 0, false, "Front"},
        {"not an id, valid MAC", L"front", L"AA:BB:CC:00:11:33", L"", L"", 0, false, "Back"},
        {"MAC of another case", L"", L"AA:BB:CC:00:11:22", L"", L"", 0, false, ""},
        {"MAC of another case, named address", L"", L"AA:BB:CC:00:11:22", L"Temp", L"127.0.0.1", 9000, true, "Temp"},
        {"named address without a port", L"", L"", L"Temp", L"127.0.0.1", 0, false, ""},
        {"nothing", L"", L"", L"", L"", 0, false, ""},
    };
    for (const Case& c : cases) {
        zezoz2::CommandLineInfo info;
        info.siteId = c.id;
        info.siteMac = c.mac;
        info.siteName = c.siteName;
        info.siteAddress = c.address;
        info.sitePort = c.port;
        const std::optional<Site> site = zezoz2::commandLineSite(info, c.playback);
        // An empty string stands for no site, which lets one comparison cover both a wrong site
        // and an unexpected one.
        EXPECT_EQ(site ? std::string(site->getName()) : std::string(), c.expected) << c.name;
    }
}

TEST_F(CommandLineSiteTest, StoredSitesComeDecipheredAndTemporarySitesTakeThePortOfTheMode) {
    zezoz2::CommandLineInfo info;
    info.siteId = platform::sys::utf8ToWide(idText(_stored.getId()));
    const std::optional<Site> stored = zezoz2::commandLineSite(info, false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getPassword(), "1234");

    // Starting from an empty info drops the stored id, which would otherwise be found before the
    // named address.
    info = zezoz2::CommandLineInfo();
    info.siteName = L"Temp";
    info.siteAddress = L"127.0.0.1";
    info.sitePort = 9000;
    // The single port of the command line goes to the side the mode uses, and the other side stays
    // 0. Without a user the site does not log in by itself.
    for (bool playback : {false, true}) {
        const std::optional<Site> site = zezoz2::commandLineSite(info, playback);
        ASSERT_TRUE(site);
        EXPECT_EQ(site->getLivePort(), playback ? 0 : 9000);
        EXPECT_EQ(site->getPlaybackPort(), playback ? 9000 : 0);
        EXPECT_EQ(site->getCameraCount(), 16);
        EXPECT_FALSE(site->getAutoLogin());
    }
    // The name, address and port set above are still in info, so only the account is new, and it
    // is what turns automatic login on.
    info.siteUser = L"admin";
    info.sitePassword = L"1234";
    const std::optional<Site> withAccount = zezoz2::commandLineSite(info, false);
    ASSERT_TRUE(withAccount);
    EXPECT_TRUE(withAccount->getAutoLogin());
    EXPECT_EQ(withAccount->getUser(), "admin");
    EXPECT_EQ(withAccount->getPassword(), "1234");
}

} // namespace
