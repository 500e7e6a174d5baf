// The favorite tree on real favorite and favorite-group tables: reloads, the tables'
// events, the connected mark, menu greying and commands, the drag block, crafted rows and the internal drop.
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <functional>

#include "appdata/ConnectionItems.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/Group.h"
#include "basekit/Buffer.h"
#include "fixtures/GroupedTreeFixture.h"
#include "support/FileText.h"
#include "zezoz2/dialogs/favorites/FavoriteTreeBox.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {

using Lines = std::vector<std::wstring>;

// The favorite tables and tree; the host's connect requests (0x50A) name the favorite.
struct FavoriteTables {
    using Tree = FavoriteTreeBox;
    static constexpr int32_t kGroupKind = Group::kFavoriteGroup;
    static constexpr int32_t kImageList = 4;
    static constexpr uint32_t kConnectMessage = FavoriteTreeBox::WM_CONNECT_FAVORITE;
    static void open(const std::string& database) { FavoriteContainer::getInstance()->open(database); }
    static void close() { FavoriteContainer::getInstance()->close(); }
    // The request's WPARAM is the address of a ConnectionFavoriteItem, turned back with an
    // unchecked cast. It may only be called for kConnectMessage, while the sender's item still
    // exists; it reads the name and frees nothing.
    static std::string requestedName(WPARAM request) {
        return reinterpret_cast<ConnectionFavoriteItem*>(request)->favorite().getName();
    }
};

// The favorite's own requests go into the same calls list as the recorded connects and group
// requests, so one comparison checks both which requests came and their order.
class Host : public RecordingTreeHost<FavoriteTables> {
public:
    void editFavorite() override { calls.push_back("editFavorite"); }
    void removeFavorite() override { calls.push_back("removeFavorite"); }
};

} // namespace

// The tests change the tables through addFavorite and the containers, then read the result back
// from the tree with outline, imageOf and groupImage. Nothing is written to the tree's rows
// directly; only the connected mark is set on the tree itself.
class FavoriteTreeFixture : public GroupedTreeFixture<FavoriteTables, Host> {
protected:
    using GroupedTreeFixture::GroupedTreeFixture;

    // Without a group argument the favorite is listed at the top level. The id is read before the
    // unique_ptr is handed to add, so the returned value does not depend on what add leaves in the
    // pointer. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    UniqueID addFavorite(const std::string& name, const UniqueID& group = UniqueID::valueOf("")) {
        auto favorite = std::make_unique<Favorite>();
        favorite->setName(name);
        favorite->setGroupId(group);
        const UniqueID id = favorite->getId();
        EXPECT_TRUE(FavoriteContainer::getInstance()->add(favorite));
        return id;
    }
    // Returns a copy made while the container's mutex is held, so a test can edit it freely and
    // the table changes only on update. The result of find is dereferenced directly, so the id
    // must be in the table.
    Favorite stored(const UniqueID& id) {
        FavoriteContainer& favorites = *FavoriteContainer::getInstance();
        MutexLock lock(favorites.mutex());
        return *favorites.find(id);
    }
    // Also a copy, so a new name set on it reaches the tree only through the group container's
    // update. The group must still be in the table.
    Group storedGroup(const UniqueID& id) { return *groups().find(id); }

    // The tree as lines, indented by depth, each favorite with its image.
    Lines outline() {
        Lines lines;
        // A std::function, because the lambda has to call itself by name. It captures by reference
        // and runs only inside this method, so lines and walk outlive each call.
        std::function<void(HTREEITEM, const std::wstring&)> walk = [&](HTREEITEM item,
                                                                       const std::wstring& indent) {
            // Siblings are handled by the loop and children by recursion, so a group's line comes
            // directly before its favorites. A null item, as for an empty tree or a leaf's child,
            // ends the walk at once.
            for (; item; item = tree().getNextSiblingItem(item)) {
                // A group gives its name alone and a favorite its name, a space and its image
                // number: Hall inside a group becomes two spaces and "Hall 4".
                lines.push_back(indent + tree().getItemText(item) +
                                (tree().isGroupItem(item) ? L"" : L" " + std::to_wstring(imageOf(item))));
                walk(tree().getChildItem(item), indent + L"  ");
            }
        };
        walk(tree().getRootItem(), L"");
        return lines;
    }
    // A group's image without its expanded step.
    int groupImage(const UniqueID& group) {
        const HTREEITEM item = tree().findGroupItem(group);
        // Expansion adds one to a group's image, so 0 and 1 both give 0 here, and 2 and 3 both
        // give 2. The tests can then check the connected mark without caring whether an event
        // opened the group.
        return imageOf(item) - (tree().getItemState(item, TVIS_EXPANDED) ? 1 : 0);
    }
};

TEST_F(FavoriteTreeFixture, AReloadSortsGroupsAndFavoritesAndAFavoriteOfNoGroupIsAtTheTop) {
    // Floor 2 is added before Floor 1, and Lobby before Hall, so a tree that merely kept the order
    // of adding would not match the outline below.
    const UniqueID floor2 = addGroup("Floor 2");
    const UniqueID floor1 = addGroup("Floor 1");
    addFavorite("Lobby", floor1);
    addFavorite("Hall", floor1);
    addFavorite("Gate", floor2);
    // This id belongs to no group in the table. Yard is therefore listed at the top, just like
    // Annex, which names no group; both are sorted by name among the groups.
    addFavorite("Yard", UniqueID::valueOf("0f0e0d0c-0b0a-0908-0706-050403020100"));
    addFavorite("Annex");
    EXPECT_EQ(outline(),
              (Lines{L"Annex 4", L"Floor 1", L"  Hall 4", L"  Lobby 4", L"Floor 2", L"  Gate 4", L"Yard 4"}));
}

TEST_F(FavoriteTreeFixture, TableEventsSortInFollowGroupsAndKeepTheMark) {
    const UniqueID floor = addGroup("Floor");
    const UniqueID lobby = addFavorite("Lobby", floor);
    // Called for its effect alone: the tree has to exist before the next additions, so that they
    // reach it as table events and not as rows read at loading.
    tree();
    const UniqueID annex = addGroup("Annex");
    // A newly added group or favorite becomes the selected item, which is also checked for Hall
    // below.
    EXPECT_EQ(tree().getItemText(tree().getSelectedItem()), L"Annex");
    addGroup("Zone");
    addFavorite("Hall", floor);
    EXPECT_EQ(tree().getItemText(tree().getSelectedItem()), L"Hall");
    EXPECT_EQ(outline(), (Lines{L"Annex", L"Floor", L"  Hall 4", L"  Lobby 4", L"Zone"}));

    tree().setFavoriteConnected(stored(lobby), true);
    // The mark moves the favorite's image from 4 to 5, and the group holding it from 0 to 2.
    EXPECT_EQ(imageOf(tree().findFavoriteItem(lobby)), 5);
    EXPECT_EQ(groupImage(floor), 2);
    // The editor moves it to another group under a new name: it moves and keeps its mark.
    Favorite moved = stored(lobby);
    moved.setGroupId(annex);
    moved.setName("Entrance");
    ASSERT_TRUE(FavoriteContainer::getInstance()->update(moved));
    EXPECT_EQ(tree().getItemText(tree().getSelectedItem()), L"Entrance");
    // The favorite is looked up by its id, which neither the new name nor the new group alters.
    // The mark stays with it, Annex takes over image 2, and Floor drops to 0 because Hall, its
    // remaining favorite, is not connected.
    EXPECT_EQ(imageOf(tree().findFavoriteItem(lobby)), 5);
    EXPECT_EQ(groupImage(annex), 2);
    EXPECT_EQ(groupImage(floor), 0);
    // Renamed in place.
    moved.setName("Doors");
    ASSERT_TRUE(FavoriteContainer::getInstance()->update(moved));
    tree().setFavoriteConnected(moved, false);
    EXPECT_EQ(groupImage(annex), 0);

    Group renamed = storedGroup(floor);
    renamed.setName("Floor 9");
    ASSERT_TRUE(GroupContainer::getInstance(Group::kFavoriteGroup)->update(renamed));
    ASSERT_TRUE(FavoriteContainer::getInstance()->remove(stored(lobby)));
    // Removing Lobby empties Annex, yet the group keeps its line until it is removed from its own
    // table. Floor 9 keeps Hall through the rename.
    EXPECT_EQ(outline(), (Lines{L"Annex", L"Floor 9", L"  Hall 4", L"Zone"}));
    ASSERT_TRUE(GroupContainer::getInstance(Group::kFavoriteGroup)->remove(storedGroup(annex)));
    EXPECT_EQ(outline(), (Lines{L"Floor 9", L"  Hall 4", L"Zone"}));
    // A favorite whose group left the table moves to the top on its next update.
    Favorite orphan = stored(addFavorite("Orphan", annex));
    EXPECT_EQ(outline().front(), L"Floor 9");
    orphan.setName("Orphan 2");
    ASSERT_TRUE(FavoriteContainer::getInstance()->update(orphan));
    // Read "Orphan 2 4" as the name Orphan 2 followed by image 4. It stands without indent, sorted
    // between Floor 9 and Zone.
    EXPECT_EQ(outline(), (Lines{L"Floor 9", L"  Hall 4", L"Orphan 2 4", L"Zone"}));
}

TEST(FavoriteTreeMenu, GreyingFollowsModeRightsAndMark) {
    const uint32_t all =
        GroupedTreeBox::kSetupRight | GroupedTreeBox::kLiveRight | GroupedTreeBox::kPlaybackRight;
    // The last two values of a row are the expected greying. The first is true in the special
    // mode, with a mark of 1 or 2, or without the live right; the second depends on the setup
    // right alone. Lacking only the playback right greys neither.
    expectMenuStates(&FavoriteTreeBox::favoriteMenuState,
                     {
                         {false, all, 0, false, false},
                         {true, all, 0, true, false},
                         {false, all, 1, true, false},
                         {false, all, 2, true, false},
                         {false, all & ~GroupedTreeBox::kLiveRight, 0, true, false},
                         {false, all & ~GroupedTreeBox::kPlaybackRight, 0, false, false},
                         {false, all & ~GroupedTreeBox::kSetupRight, 0, false, true},
                         {true, 0, 1, true, true},
                     });
}

TEST_F(FavoriteTreeFixture, MenuCommandsConnectACopyAndAskTheHost) {
    const UniqueID group = addGroup("Floor");
    const UniqueID lobby = addFavorite("Lobby", group);
    const HTREEITEM item = tree().findFavoriteItem(lobby);
    tree().runMenuCommand(item, GroupedTreeBox::kConnectCommand);
    tree().runMenuCommand(item, GroupedTreeBox::kEditCommand);
    tree().runMenuCommand(item, GroupedTreeBox::kRemoveCommand);
    // Connecting a group leaves no record: six commands are run, but the list expected below has
    // five entries.
    tree().runMenuCommand(tree().findGroupItem(group), GroupedTreeBox::kConnectCommand);
    tree().runMenuCommand(tree().findGroupItem(group), GroupedTreeBox::kEditCommand);
    tree().runMenuCommand(tree().findGroupItem(group), GroupedTreeBox::kRemoveCommand);
    EXPECT_EQ(_host.calls, (std::vector<std::string>{"connect Lobby 0", "editFavorite", "removeFavorite",
                                                     "editGroup 1", "removeGroup 1"}));
}

TEST_F(FavoriteTreeFixture, ADragCarriesTheFavoriteInTheSuitesFormatAndAGroupNothing) {
    const UniqueID group = addGroup("Floor");
    auto favorite = std::make_unique<Favorite>();
    favorite->setName("Lobby");
    favorite->setGroupId(group);
    favorite->setLayout(3);
    // Layout, site and camera are set to values that can be recognised after the round trip
    // through the block, with slot 8 standing for the slots.
    favorite->setSlotSite(8, UniqueID::valueOf("0f0e0d0c-0b0a-0908-0706-050403020100"));
    favorite->setSlotCamera(8, 3);
    const UniqueID id = favorite->getId();
    ASSERT_TRUE(FavoriteContainer::getInstance()->add(favorite));
    EXPECT_TRUE(tree().dragBlock(tree().findGroupItem(group)).empty());
    // The block stays in a named vector, so its bytes remain valid for as long as the buffer may
    // refer to them.
    std::vector<uint8_t> block = tree().dragBlock(tree().findFavoriteItem(id));
    Buffer buffer(block.data(), static_cast<int32_t>(block.size()), 2);
    ConnectionItem holder;
    ASSERT_TRUE(ConnectionItem::readFrom(buffer, holder));
    ASSERT_EQ(holder.getType(), ConnectionItem::kFavorite);
    // The cast gives null for another item type, and the ASSERT after it stops the test before the
    // pointer is used.
    const auto* dragged = dynamic_cast<const ConnectionFavoriteItem*>(holder.getItem());
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->favorite().getId(), id);
    EXPECT_EQ(dragged->favorite().getLayout(), 3);
    EXPECT_EQ(dragged->favorite().getSlotCamera(8), 3);
    EXPECT_EQ(dragged->favorite().getSlotSite(8), UniqueID::valueOf("0f0e0d0c-0b0a-0908-0706-050403020100"));
}

TEST_F(FavoriteTreeFixture, CraftedRowsAreListedAndTheFileStaysAsItWas) {
    addFavorite("Plain");
    // The tables are closed first, so the sqlite3 tool edits a file that this process does not
    // hold open.
    closeTables();
    const std::string sql = "UPDATE favorites SET groupId='not a guid', layout=12 WHERE name='Plain';";
    // The double quotes keep the SQL one shell argument, with its own single quotes intact. A
    // result of 0 needs sqlite3 on the path and a successful update.
    ASSERT_EQ(std::system(("sqlite3 '" + database() + "' \"" + sql + "\"").c_str()), 0);
    // Taken after the crafted edit and before the tables open again, so a write made by opening,
    // listing or closing would show up as a difference at the end.
    const std::string before = readFileText(database());
    openTables();
    EXPECT_EQ(outline(), (Lines{L"Plain 4"}));
    // The tree goes before the tables whose events it follows are closed.
    _tree.reset();
    closeTables();
    EXPECT_EQ(readFileText(database()), before);
}

// The edition that drags favorites between groups inside the tree.
using FavoriteTreeInternalDrag = InternalDragFixture<FavoriteTreeFixture>;

TEST_F(FavoriteTreeInternalDrag, DroppingMovesAFavoriteIntoTheGroupOfTheTarget) {
    const UniqueID lobby = addFavorite("Lobby", _floor);
    const UniqueID hall = addFavorite("Hall", _annex);
    const UniqueID nil = UniqueID::valueOf("");
    // The item and the group are passed as lambdas, so they are looked up when needed and not held
    // from before a drop. Each row gives a target, whether the drop is outside the tree, and the
    // group expected afterwards. A null target means two things: outside, the favorite keeps its
    // group; over empty space, it loses it.
    expectDrops([&] { return tree().findFavoriteItem(lobby); }, [&] { return stored(lobby).getGroupId(); },
                {
                    {"own group", [&] { return tree().findGroupItem(_floor); }, false, _floor},
                    {"itself", [&] { return tree().findFavoriteItem(lobby); }, false, _floor},
                    {"outside", [] { return HTREEITEM(0); }, true, _floor},
                    {"another favorite", [&] { return tree().findFavoriteItem(hall); }, false, _annex},
                    {"empty space", [] { return HTREEITEM(0); }, false, nil},
                    {"a group", [&] { return tree().findGroupItem(_floor); }, false, _floor},
                });
}

// The panel's tree pictured with the theme: groups, favorites and the connected mark.
TEST_F(FavoriteTreeFixture, TheTreeIsPicturedWithAConnectedMark) {
    const UniqueID floor = addGroup("Floor 1");
    addGroup("Parking");
    const UniqueID lobby = addFavorite("Lobby", floor);
    addFavorite("Loading dock", floor);
    addFavorite("All gates");
    // Opening the group makes its favorites visible in the picture and adds the expanded step to
    // its image: 2 for the connected mark plus 1 gives the 3 checked at the end.
    tree().expand(tree().findGroupItem(floor), TVE_EXPAND);
    tree().setFavoriteConnected(stored(lobby), true);
    // Saving a picture does not create missing folders; an existing folder is left as it is.
    fs::create_directories(DVR_TEST_PNG_DIR);
    tree().widget()->grab().save(QString::fromStdString(std::string(DVR_TEST_PNG_DIR) + "/FavoriteTree.png"));
    EXPECT_EQ(imageOf(tree().findGroupItem(floor)), 3);
}
