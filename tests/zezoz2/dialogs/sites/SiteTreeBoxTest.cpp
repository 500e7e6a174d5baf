// The site tree on real site and site-group tables: reloads with and without groups, the tables' events
// in the full and the filtered view, crafted rows, menu greying, the internal drop and the drag block.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>

#include "appdata/ConnectionItems.h"
#include "appdata/Group.h"
#include "appdata/SiteContainer.h"
#include "basekit/Buffer.h"
#include "fixtures/GroupedTreeFixture.h"
#include "oem/OemIdentifier.h"
#include "support/FileText.h"
#include "zezoz2/dialogs/sites/SiteTreeBox.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {

// The site tables and tree; the host's connect requests (0x509) name the site.
struct SiteTables {
    using Tree = SiteTreeBox;
    static constexpr int32_t kGroupKind = Group::kSiteGroup;
    static constexpr int32_t kImageList = 3;
    static constexpr uint32_t kConnectMessage = SiteTreeBox::WM_CONNECT_SITE;
    static void open(const std::string& database) { SiteContainer::getInstance()->open(database, false); }
    static void close() { SiteContainer::getInstance()->close(); }
    // The WPARAM is a pointer in integer form, so the cast holds only for a connect request, whose
    // payload is a ConnectionSiteItem. The name read here ends up in the recorded call, such as
    // "connect Lobby 1".
    static std::string requestedName(WPARAM request) {
        return reinterpret_cast<ConnectionSiteItem*>(request)->site().getName();
    }
};

// Each override appends one entry to calls, so a test can compare both which requests the tree
// made and their order. The site entries carry no argument, unlike the group entries such as
// "editGroup 0".
class Host : public RecordingTreeHost<SiteTables> {
public:
    void editSite() override { calls.push_back("editSite"); }
    void removeSite() override { calls.push_back("removeSite"); }
};

} // namespace

// Tests fill the real tables through addSite, change records through copies from stored, and
// compare the result through outline. The base constructors are inherited so that a derived
// fixture can pass an edition name.
class SiteTreeFixture : public GroupedTreeFixture<SiteTables, Host> {
protected:
    using GroupedTreeFixture::GroupedTreeFixture;

    UniqueID addSite(const std::string& name, const UniqueID& group = UniqueID::valueOf(""),
                     int32_t cameras = 16) {
        auto site = std::make_unique<Site>();
        site->setName(name);
        site->setAddress("10.0.0." + std::to_string(name.size()));
        site->setGroupId(group);
        site->setCameraCount(cameras);
        // The id is copied out before add, because add is handed the owning pointer itself and may
        // take the site from it.
        const UniqueID id = site->getId();
        EXPECT_TRUE(SiteContainer::getInstance()->add(site));
        return id;
    }
    // Returns a copy made while the table's mutex is held, so a test can change it freely and hand
    // it back to update. The id must be in the table, as the result of find is dereferenced at
    // once.
    Site stored(const UniqueID& id) {
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        return *sites.find(id);
    }

    // The tree as lines: one per group and site item, indented by depth, with a site's camera count.
    std::vector<std::wstring> outline() {
        std::vector<std::wstring> lines;
        // A std::function rather than auto, because the lambda calls itself by name to go down
        // into groups.
        std::function<void(HTREEITEM, const std::wstring&)> walk = [&](HTREEITEM item,
                                                                       const std::wstring& indent) {
            for (; item; item = tree().getNextSiblingItem(item)) {
                const SiteTreeNode* node = tree().nodeOf(item);
                std::wstring line = indent + tree().getItemText(item);
                // Only site nodes get a camera count. Their children are counted and not walked,
                // so cameras never appear as lines; an item of another kind, or with no node, is
                // listed and walked two spaces deeper.
                if (node && node->kind == SiteTreeNode::kSite) {
                    int cameras = 0;
                    for (HTREEITEM child = tree().getChildItem(item); child;
                         child = tree().getNextSiblingItem(child)) {
                        ++cameras;
                    }
                    line += L" [" + std::to_wstring(cameras) + L"]";
                    lines.push_back(line);
                } else {
                    lines.push_back(line);
                    walk(tree().getChildItem(item), indent + L"  ");
                }
            }
        };
        walk(tree().getRootItem(), L"");
        return lines;
    }
};

namespace {
using Lines = std::vector<std::wstring>;
}

// The names mix upper and lower case on purpose. An order by character code would put "Floor 2"
// before "floor 1", so the expected lines hold only if case is ignored.
TEST_F(SiteTreeFixture, AReloadShowsGroupsFirstThenSitesInNameOrderWithTheirCameras) {
    const UniqueID floor2 = addGroup("Floor 2");
    const UniqueID floor1 = addGroup("floor 1");
    addSite("beta", floor1);
    addSite("Alpha", floor1);
    addSite("Gate", floor2, 4);
    addSite("zulu");
    // This group id belongs to no group in the table. The site must still be shown, at the top
    // level beside the ungrouped "zulu", and not be lost.
    addSite("Lobby", UniqueID::valueOf("0f0e0d0c-0b0a-0908-0706-050403020100"));
    EXPECT_EQ(outline(),
              (Lines{L"floor 1", L"  Alpha (10.0.0.5) [16]", L"  beta (10.0.0.4) [16]", L"Floor 2",
                     L"  Gate (10.0.0.4) [4]", L"Lobby (10.0.0.5) [16]", L"zulu (10.0.0.4) [16]"}));
    tree().setShowAddress(false, true);
    // The argument adds the site first and the lookup then runs on its id, so the item must
    // already be in the tree when add returns. Its text has no address because the setting was
    // changed just before.
    EXPECT_EQ(tree().getItemText(tree().findSiteItem(addSite("Hall"))), L"Hall");
    EXPECT_EQ(imageOf(tree().findGroupItem(floor1)), 0);
    EXPECT_EQ(imageOf(tree().findSiteItem(addSite("Yard"))), 4);
}

class SiteTreeWithoutGroups : public SiteTreeFixture {
protected:
    SiteTreeWithoutGroups() : SiteTreeFixture("SPRUCE") {}
};

// Both sites name a group that exists, yet neither the group nor any indent may show. "alpha"
// before "Beta" again needs an order that ignores case.
TEST_F(SiteTreeWithoutGroups, EverySiteIsAtTheTopInNameOrder) {
    // Stops the test if the edition does have site groups, since the flat outline would then prove
    // nothing.
    ASSERT_FALSE(OemIdentifier::getInstance()->getOem()->hasSiteGroups());
    const UniqueID group = addGroup("Floor 1");
    addSite("Beta", group);
    addSite("alpha", group);
    EXPECT_EQ(outline(), (Lines{L"alpha (10.0.0.5) [16]", L"Beta (10.0.0.4) [16]"}));
}

TEST_F(SiteTreeFixture, TableEventsInTheFullViewSortNewItemsInAndFollowGroups) {
    const UniqueID floor = addGroup("Floor");
    addSite("Mike", floor);
    // The result is dropped on purpose. The call makes sure the tree is there before Annex and
    // Kilo are added, so that they reach it as table events and not through its first load.
    tree();
    const UniqueID annex = addGroup("Annex");
    // An item added by a table event also becomes the selected one, here for a group and below for
    // a site.
    EXPECT_EQ(tree().getItemText(tree().getSelectedItem()), L"Annex");
    const UniqueID kilo = addSite("Kilo", floor);
    EXPECT_EQ(tree().getItemText(tree().getSelectedItem()), L"Kilo (10.0.0.4)");
    EXPECT_EQ(outline(), (Lines{L"Annex", L"Floor", L"  Kilo (10.0.0.4) [16]", L"  Mike (10.0.0.4) [16]"}));

    Site moved = stored(kilo);
    // One update changes the group, the camera count and the mask together, so the item has to
    // move from Floor to Annex and drop from 16 cameras to 2 in a single event.
    moved.setGroupId(annex);
    moved.setCameraCount(2);
    // Mask 0x2 has only bit 1 set, which stands for the second camera. That is why the first child
    // is expected with image 8 and the second with image 9.
    moved.setConnectedCameras(BitMask32(0x2));
    ASSERT_TRUE(SiteContainer::getInstance()->update(moved));
    EXPECT_EQ(outline(), (Lines{L"Annex", L"  Kilo (10.0.0.4) [2]", L"Floor", L"  Mike (10.0.0.4) [16]"}));
    // Looked up after the update, because moving to another group may give the site a new item.
    const HTREEITEM kiloItem = tree().findSiteItem(kilo);
    EXPECT_EQ(imageOf(kiloItem), 6);
    EXPECT_EQ(imageOf(tree().getChildItem(kiloItem)), 8);
    EXPECT_EQ(imageOf(tree().getNextSiblingItem(tree().getChildItem(kiloItem))), 9);
    // A group shows its open form (one more) while it is expanded, as selecting a member makes it.
    const auto open = [&](const UniqueID& group) {
        return tree().getItemState(tree().findGroupItem(group), TVIS_EXPANDED) ? 1 : 0;
    };
    // The group image is 2 while a member site has a connected camera and 0 otherwise, plus 1 when
    // open. Annex holds the connected Kilo and so starts from 2; Floor holds only Mike and starts
    // from 0.
    EXPECT_EQ(imageOf(tree().findGroupItem(annex)), 2 + open(annex));
    EXPECT_EQ(imageOf(tree().findGroupItem(floor)), 0 + open(floor));
    moved.setConnectedCameras(BitMask32(0));
    // Item 0 leaves it to the tree to find the site by its id. With the mask cleared, the site
    // goes from image 6 back to 4, and its group loses the connected form as well.
    tree().updateSiteState(moved, 0);
    EXPECT_EQ(imageOf(kiloItem), 4);
    EXPECT_EQ(imageOf(tree().findGroupItem(annex)), 0 + open(annex));

    Group renamed = *groups().find(floor);
    renamed.setName("Floor 9");
    ASSERT_TRUE(groups().update(renamed));
    // Kilo was the only site in Annex. The group must stay in the outline when empty, and goes
    // only when it is removed itself.
    ASSERT_TRUE(SiteContainer::getInstance()->remove(stored(kilo)));
    EXPECT_EQ(outline(), (Lines{L"Annex", L"Floor 9", L"  Mike (10.0.0.4) [16]"}));
    ASSERT_TRUE(groups().remove(*groups().find(annex)));
    EXPECT_EQ(outline(), (Lines{L"Floor 9", L"  Mike (10.0.0.4) [16]"}));
}

TEST_F(SiteTreeFixture, TheFilterNumbersMatchesKeepsNumbersOnUpdateAndRenumbersOnRemoval) {
    // The numbered filter view belongs to editions with the alternative tree bar, so the test
    // stops here if the current edition lacks it.
    ASSERT_TRUE(OemIdentifier::getInstance()->getOem()->hasAlternativeTreeBar());
    addGroup("Floor");
    const UniqueID cab = addSite("cab");
    addSite("abc");
    addSite("zzz");
    tree().setShowAddress(false, true);
    tree().filterSites(L"ab");
    // Numbers follow the name order, not the order of adding: cab was added first but comes
    // second. The group and the site that does not match are left out.
    EXPECT_EQ(outline(), (Lines{L"001 : abc [16]", L"002 : cab [16]"}));
    addSite("xaby");
    // The filter text "ab" is matched with case, so "AB" stays out of the view though it is in the
    // table. "xaby" matches inside the name and gets the next number, 003.
    addSite("AB");
    EXPECT_EQ(outline(), (Lines{L"001 : abc [16]", L"002 : cab [16]", L"003 : xaby [16]"}));
    Site renamed = stored(cab);
    renamed.setName("cabin");
    ASSERT_TRUE(SiteContainer::getInstance()->update(renamed));
    EXPECT_EQ(outline(), (Lines{L"001 : abc [16]", L"002 : cabin [16]", L"003 : xaby [16]"}));
    ASSERT_TRUE(SiteContainer::getInstance()->remove(stored(cab)));
    // Removing number 002 moves "xaby" from 003 to 002, so the numbers stay without gaps.
    EXPECT_EQ(outline(), (Lines{L"001 : abc [16]", L"002 : xaby [16]"}));
    // The same text again leaves the view as it is (its numbers included).
    tree().setItemText(tree().getRootItem(), L"001 : marked");
    // The marked text is in the tree only, so any rebuild of the view would overwrite it. Finding
    // it unchanged shows that an equal filter text does no work.
    tree().filterSites(L"ab");
    EXPECT_EQ(tree().getItemText(tree().getRootItem()), L"001 : marked");
    tree().filterSites(L"");
    EXPECT_EQ(outline(), (Lines{L"Floor", L"AB [16]", L"abc [16]", L"xaby [16]", L"zzz [16]"}));
}

// From one filter to the next a site's item leaves the tree and comes back, not made again; when it comes
// back it shows the site as the table has it then, collapsed, with the images of the table's camera mask.
TEST_F(SiteTreeFixture, AFilterShowsAgainTheItemsItHidAsTheTableHasThemNow) {
    const UniqueID abc = addSite("abc");
    const UniqueID cab = addSite("cab");
    const UniqueID dab = addSite("dab");
    addSite("zzz");
    tree().setShowAddress(false, true);
    tree().filterSites(L"ab");
    EXPECT_EQ(outline(), (Lines{L"001 : abc [16]", L"002 : cab [16]", L"003 : dab [16]"}));
    // The handle is kept so that the test can check later that the same item returns after being
    // hidden.
    const HTREEITEM abcItem = tree().findSiteItem(abc);
    Site connected = stored(abc);
    connected.setConnectedCameras(BitMask32(0x1));
    // This changes the picture in the tree but does not write to the table, where the mask stays
    // clear. The item must therefore come back with images 4 and 8, not the connected ones.
    tree().updateSiteState(connected, abcItem);
    tree().expand(abcItem, TVE_EXPAND);
    // Selects a camera below the site about to be hidden. The selection must then be dropped, or
    // it would point to an item no longer in the tree.
    tree().selectItem(tree().getChildItem(abcItem));

    tree().filterSites(L"z");
    EXPECT_EQ(outline(), (Lines{L"001 : zzz [16]"}));
    EXPECT_EQ(tree().getSelectedItem(), 0u);
    EXPECT_EQ(tree().findSiteItem(abc), 0u);
    Site renamed = stored(cab);
    renamed.setName("cabin");
    renamed.setCameraCount(2);
    // Both changes reach the tables while the items are hidden. When "ab" is set again, cab must
    // show its new name and 2 cameras, and dab must not come back.
    ASSERT_TRUE(SiteContainer::getInstance()->update(renamed));
    ASSERT_TRUE(SiteContainer::getInstance()->remove(stored(dab)));

    tree().filterSites(L"ab");
    EXPECT_EQ(outline(), (Lines{L"001 : abc [16]", L"002 : cabin [2]"}));
    EXPECT_EQ(tree().findSiteItem(abc), abcItem);
    EXPECT_EQ(tree().getItemState(abcItem, TVIS_EXPANDED), 0u);
    EXPECT_EQ(imageOf(abcItem), 4);
    EXPECT_EQ(imageOf(tree().getChildItem(abcItem)), 8);

    // A reload under the filter shows the full view; the next filter starts from it.
    addGroup("Floor");
    // Reloading rebuilds the view from the tables while "ab" is still set, so the filter that
    // follows must work from new items and not from hidden ones kept earlier.
    tree().reload();
    tree().filterSites(L"b");
    EXPECT_EQ(outline(), (Lines{L"001 : abc [16]", L"002 : cabin [2]"}));
    tree().filterSites(L"");
    EXPECT_EQ(outline(), (Lines{L"Floor", L"abc [16]", L"cabin [2]", L"zzz [16]"}));
}

TEST_F(SiteTreeFixture, CraftedRowsShowAtMostSixteenCamerasAndLeaveTheFileAsItWas) {
    addSite("Plain");
    closeTables();
    // The values lie on both sides of the allowed range: 40 cameras must be read as 16 and -3 as
    // 0. The group id that cannot be parsed must leave the site at the top level.
    const std::string sql =
        "UPDATE sites SET camera_count=40, cam1=NULL, groupId='not a guid' WHERE name='Plain';"
        "INSERT INTO sites (id, name, address, live_port, playback_port, setup_port, auto_login, "
        "layout, camera_count, audio_count, sensor_count, alarm_count) VALUES "
        "('11111111-2222-3333-4444-555555555555', NULL, NULL, 0, 0, 0, 0, 0, -3, 99, -1, 17);";
    // Runs the sqlite3 command line tool, which must be on the path. The statements use single
    // quotes inside, since the whole text is passed to the shell in double quotes.
    ASSERT_EQ(std::system(("sqlite3 '" + database() + "' \"" + sql + "\"").c_str()), 0);
    // Taken after the crafted rows are written, so the comparison at the end shows whether loading
    // wrote corrected values back.
    const std::string before = readFileText(database());
    openTables();
    // The empty name sorts first, and its text " ()" is the empty name followed by the empty
    // address in its brackets.
    EXPECT_EQ(outline(), (Lines{L" () [0]", L"Plain (10.0.0.5) [16]"}));
    for (const auto& [id, site] : SiteContainer::getInstance()->records()) {
        for (int32_t count :
             {site->getCameraCount(), site->getAudioCount(), site->getSensorCount(), site->getAlarmCount()}) {
            EXPECT_TRUE(count >= 0 && count <= Site::kCameras) << count;
        }
    }
    // A NULL title reads as an empty one.
    EXPECT_EQ(tree().getItemText(tree().getChildItem(tree().getNextSiblingItem(tree().getRootItem()))), L"");
    // The tree goes before the tables it reads, and the tables are closed before the file is
    // compared.
    _tree.reset();
    closeTables();
    EXPECT_EQ(readFileText(database()), before);
}

TEST(SiteTreeMenu, GreyingFollowsRightsModeAndConnection) {
    // Each row gives a connection flag, the rights and the mode, then two expected greyed flags.
    // Mode 0 needs the live right and mode 1 the playback right, a set connection flag greys the
    // first entry regardless of rights, and the second depends on the setup right alone.
    const uint32_t all = SiteTreeBox::kSetupRight | SiteTreeBox::kLiveRight | SiteTreeBox::kPlaybackRight;
    expectMenuStates(&SiteTreeBox::menuState,
                     {
                         {false, all, 0, false, false},
                         {true, all, 0, true, false},
                         {false, all & ~SiteTreeBox::kLiveRight, 0, true, false},
                         {false, all & ~SiteTreeBox::kLiveRight, 1, false, false},
                         {false, all & ~SiteTreeBox::kPlaybackRight, 1, true, false},
                         {false, all & ~SiteTreeBox::kPlaybackRight, 0, false, false},
                         {false, all & ~SiteTreeBox::kSetupRight, 0, false, true},
                         {true, 0, 1, true, true},
                     });
}

TEST_F(SiteTreeFixture, MenuCommandsConnectACopyAndAskTheHostCameraItemsNothing) {
    const UniqueID group = addGroup("Floor");
    const UniqueID lobby = addSite("Lobby", group);
    const HTREEITEM site = tree().findSiteItem(lobby);
    _host.mode = 1;
    tree().runMenuCommand(site, SiteTreeBox::kConnectCommand);
    tree().runMenuCommand(site, SiteTreeBox::kEditCommand);
    tree().runMenuCommand(site, SiteTreeBox::kRemoveCommand);
    tree().runMenuCommand(tree().findGroupItem(group), SiteTreeBox::kEditCommand);
    tree().runMenuCommand(tree().findGroupItem(group), SiteTreeBox::kRemoveCommand);
    tree().runMenuCommand(tree().getChildItem(site), SiteTreeBox::kEditCommand);
    // In mode 2 the connect command must send no request. Together with the camera item, that
    // leaves five recorded calls from seven commands.
    _host.mode = 2;
    tree().runMenuCommand(site, SiteTreeBox::kConnectCommand);
    EXPECT_EQ(_host.calls, (std::vector<std::string>{"connect Lobby 1", "editSite", "removeSite",
                                                     "editGroup 0", "removeGroup 0"}));
}

TEST_F(SiteTreeFixture, ADragCarriesTheSiteOrTheCameraAndAGroupNothing) {
    const UniqueID group = addGroup("Floor");
    const UniqueID lobby = addSite("Lobby", group);
    const HTREEITEM site = tree().findSiteItem(lobby);
    HTREEITEM camera = tree().getChildItem(site);
    // Three steps on from the first child reach the fourth camera, which is index 3 because
    // cameras count from 0.
    for (int i = 0; i < 3; ++i) {
        camera = tree().getNextSiblingItem(camera);
    }
    EXPECT_TRUE(tree().dragBlock(tree().findGroupItem(group)).empty());
    struct Case {
        HTREEITEM item;
        int32_t type;
        int32_t camera;
    };
    for (const Case& c :
         {Case{site, ConnectionItem::kSite, -1}, Case{camera, ConnectionItem::kSiteCamera, 3}}) {
        // The block is read back with the same readFrom that a drop target can use, so the test
        // covers the byte format and not just that something was written.
        std::vector<uint8_t> block = tree().dragBlock(c.item);
        Buffer buffer(block.data(), static_cast<int32_t>(block.size()), 2);
        ConnectionItem holder;
        ASSERT_TRUE(ConnectionItem::readFrom(buffer, holder));
        ASSERT_EQ(holder.getType(), c.type);
        if (c.type == ConnectionItem::kSiteCamera) {
            auto* item = dynamic_cast<AbstractSiteCameraItem*>(holder.getItem());
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->getCamera(), 3);
            EXPECT_STREQ(item->site().getName(), "Lobby");
        } else {
            auto* item = dynamic_cast<ConnectionSiteItem*>(holder.getItem());
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->site().getId(), lobby);
        }
    }
}

// The edition that drags sites between groups inside the tree.
using SiteTreeInternalDrag = InternalDragFixture<SiteTreeFixture>;

TEST_F(SiteTreeInternalDrag, DroppingMovesASiteBetweenGroupsOrOutOfItsGroup) {
    const UniqueID lobby = addSite("Lobby", _floor);
    const UniqueID hall = addSite("Hall", _annex);
    const UniqueID nil = UniqueID::valueOf("");
    // Targets are passed as functions and looked up when needed, because a drop that moves the
    // site can change its item. "outside" and "empty space" both give item 0; only the flag
    // separates them, and the first keeps the group while the second clears it.
    expectDrops([&] { return tree().findSiteItem(lobby); }, [&] { return stored(lobby).getGroupId(); },
                {
                    {"own group", [&] { return tree().findGroupItem(_floor); }, false, _floor},
                    {"itself", [&] { return tree().findSiteItem(lobby); }, false, _floor},
                    {"outside", [] { return HTREEITEM(0); }, true, _floor},
                    {"a camera of its own", [&] { return tree().getChildItem(tree().findSiteItem(lobby)); },
                     false, _floor},
                    {"another group", [&] { return tree().findGroupItem(_annex); }, false, _annex},
                    {"a site of the first group", [&] { return tree().findSiteItem(hall); }, false, _annex},
                    {"empty space", [] { return HTREEITEM(0); }, false, nil},
                    {"a camera of a grouped site",
                     [&] { return tree().getChildItem(tree().findSiteItem(hall)); }, false, _annex},
                });
}

// The panel's tree pictured with the theme: groups, sites and cameras; then narrowed by a search.
TEST_F(SiteTreeFixture, TheTreeIsPicturedFullAndFiltered) {
    const UniqueID floor = addGroup("Floor 1");
    addGroup("Parking");
    const UniqueID lobby = addSite("Lobby", floor, 4);
    addSite("Loading dock", floor, 2);
    addSite("Gate");
    addSite("Office");
    tree().expand(tree().findGroupItem(floor), TVE_EXPAND);
    tree().expand(tree().findSiteItem(lobby), TVE_EXPAND);
    Site connected = stored(lobby);
    // Mask 0x5 has bits 0 and 2 set, so the picture shows the first and third of the four cameras
    // as connected.
    connected.setConnectedCameras(BitMask32(0x5));
    tree().updateSiteState(connected, 0);
    const auto save = [this](const std::string& name) {
        // The folder is made first because saving a pixmap does not create missing folders.
        fs::create_directories(DVR_TEST_PNG_DIR);
        tree().widget()->grab().save(
            QString::fromStdString(std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png"));
    };
    save("SiteTreeFull");
    tree().filterSites(L"o");
    // Case-sensitive: "Office" has no small o.
    EXPECT_EQ(outline(), (Lines{L"001 : Loading dock (10.0.0.12) [2]", L"002 : Lobby (10.0.0.5) [4]"}));
    save("SiteTreeFiltered");
}
