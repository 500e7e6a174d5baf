// The favorite editor with groups as an operator fills it in, on real site, favorite and group tables.
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <functional>

#include "appdata/Favorite.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/Group.h"
#include "appdata/GroupContainer.h"
#include "appdata/SiteContainer.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/Wnd.h"
#include "lnf/LanguageIdentifier.h"
#include "fixtures/DialogOperator.h"
#include "fixtures/EditionFolder.h"
#include "fixtures/StoredRecords.h"
#include "support/FileText.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/favorites/FavoriteGroupSetupDialog.h"
#include "zezoz2/dialogs/sites/GroupSetupDialog.h"

namespace fs = std::filesystem;
using namespace platform::ui;
using E = FavoriteGroupSetupDialog;
using Slot = FavoriteGroupSetupDialog::SlotItem;

// The three containers are singletons, so each test opens them on a fresh folder's database and
// closes them again at the end. The tests store sites and favorites, run the editor modally with a
// step that plays the operator, then check the favorite object, the boxes shown and the stored
// records.
class FavoriteEditorsTest : public ::testing::Test {
protected:
    FavoriteEditorsTest() {
        // The folder member is built before this body, so its path is ready. Sites, favorites and
        // groups share the one database file.
        SiteContainer::getInstance()->open(database(), OemIdentifier::getInstance()->getOem()->usesEncryptedFolder());
        FavoriteContainer::getInstance()->open(database());
        GroupContainer::getInstance(Group::kFavoriteGroup)->open(database());
    }
    ~FavoriteEditorsTest() override {
        // The destructor body runs before the members are destroyed, so the containers let go of
        // the database while its folder member still exists.
        SiteContainer::getInstance()->close();
        FavoriteContainer::getInstance()->close();
        GroupContainer::getInstance(Group::kFavoriteGroup)->close();
    }

    std::string database() const { return _folder.file("app.db"); }
    // Runs the editor on the favorite with the step for it.
    intptr_t run(Favorite& favorite, bool adding, const std::function<void(E&, QWidget*)>& step) {
        E dialog(favorite, adding);
        // The step must be queued before doModal, which blocks until the dialog ends. For the same
        // reason every step has to finish with a click on OK or Cancel. Capturing by reference
        // works because the dialog and the step both outlive the doModal call.
        _operator.then([&](QWidget* window) { step(dialog, window); });
        return dialog.doModal();
    }
    // Finds a site's tree item by its text, or one of its cameras by zero-based channel. A channel
    // of -1 means the site itself. The result is 0 if the site is missing or has fewer cameras
    // than asked for.
    static HTREEITEM treeItem(E& dialog, const std::wstring& site, int32_t channel = -1) {
        CTreeCtrl& tree = dialog.siteTree();
        for (HTREEITEM item = tree.getRootItem(); item; item = tree.getNextSiblingItem(item)) {
            if (tree.getItemText(item) != site) {
                continue;
            }
            // Starts at the first child and goes one sibling further per channel: channel 3 takes
            // three steps and ends on the fourth camera, shown as "Site B 4".
            HTREEITEM child = channel < 0 ? item : tree.getChildItem(item);
            for (int32_t i = 0; i < channel && child; ++i) {
                child = tree.getNextSiblingItem(child);
            }
            return child;
        }
        return 0;
    }
    static void selectOnly(E& dialog, int32_t row) {
        // Visits every row, because several can be selected at once and the old selection has to
        // be cleared. The mask limits the change to the selected bit.
        for (int32_t i = 0; i < E::kSlots; ++i) {
            dialog.slotList().setItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
    }
    // Counts from the dialog's slot data, not from the texts in the list.
    static int32_t filled(E& dialog) {
        int32_t count = 0;
        for (int32_t row = 0; row < E::kSlots; ++row) {
            count += dialog.slot(row).kind == Slot::kCamera ? 1 : 0;
        }
        return count;
    }

    // Declared first, so it is built before the operator and destroyed after it.
    EditionFolder _folder;
    DialogOperator _operator;
};

TEST_F(FavoriteEditorsTest, AddingPlacesFromTheStartRowWarnsWhenFullAndStoresTheSlots) {
    const UniqueID a = storeSite("Site A", 8);
    const UniqueID b = storeSite("Site B", 16);
    Favorite favorite;
    const intptr_t result = run(favorite, true, [&](E& dialog, QWidget* window) {
        EXPECT_EQ(window->windowTitle().toStdWString(), languageText("IDS_ADD_FAVORITE"));
        // OK depends on the name alone: it becomes available once "Lobby" is typed, while all the
        // slots are still empty.
        EXPECT_FALSE(DialogOperator::enabled(window, IDOK)) << "no name yet";
        EXPECT_FALSE(DialogOperator::enabled(window, E::kUpButton)) << "every slot empty";
        DialogOperator::type(window, E::kNameEdit, "Lobby");
        EXPECT_TRUE(DialogOperator::enabled(window, IDOK));
        // Site A from slot 0; site B's camera 4 into slot 9.
        dialog.siteTree().selectItem(treeItem(dialog, L"Site A"));
        selectOnly(dialog, 0);
        DialogOperator::click(window, E::kAddButton);
        // The site item stands for all its cameras, so the eight cameras of Site A fill rows 0 to
        // 7 from the selected start row.
        EXPECT_EQ(filled(dialog), 8);
        EXPECT_TRUE(DialogOperator::enabled(window, E::kUpButton));
        // A camera item places just that one camera. Row 8 is the ninth slot, and channel 3 is the
        // fourth camera.
        dialog.siteTree().selectItem(treeItem(dialog, L"Site B", 3));
        selectOnly(dialog, 8);
        DialogOperator::click(window, E::kAddButton);
        EXPECT_EQ(dialog.slot(8).channel, 3);
        // Site B from row 60: rows 60 to 63, then the warning; rows above 60 stay empty.
        _operator.then(DialogOperator::answerBox());
        dialog.siteTree().selectItem(treeItem(dialog, L"Site B"));
        selectOnly(dialog, 60);
        DialogOperator::click(window, E::kAddButton);
        // Eight from Site A, one single camera and four of Site B's sixteen in rows 60 to 63 make
        // 13.
        EXPECT_EQ(filled(dialog), 13);
        EXPECT_EQ(dialog.slot(59).kind, Slot::kEmpty);
        // Channels count from 0 but labels from 1: row 63 got channel 3 and reads "Site B 4".
        EXPECT_EQ(dialog.slotList().getItemText(63, 2), L"Site B 4");
        // "<" on row 61 empties it.
        selectOnly(dialog, 61);
        DialogOperator::click(window, E::kRemoveButton);
        EXPECT_EQ(dialog.slotList().getItemText(61, 1), languageText("IDS_NA"));
        DialogOperator::click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    // A single warning for the whole overflow, not one for each of the twelve cameras that found
    // no row.
    EXPECT_EQ(_operator.boxes(), (std::vector<std::wstring>{languageText("IDS_MAX_FAVORITE_COUNT")}));
    EXPECT_EQ(favorite.getName(), "Lobby");
    // The editor writes into the favorite it was given, so after OK the slots can be read from the
    // caller's object.
    for (int32_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(favorite.getSlotSite(slot), a);
        EXPECT_EQ(favorite.getSlotCamera(slot), slot);
    }
    EXPECT_EQ(favorite.getSlotSite(8), b);
    EXPECT_EQ(favorite.getSlotCamera(8), 3);
    // Site B went in from row 60, so row 62 holds its third camera, channel 2. It also shows that
    // emptying row 61 did not move the rows after it.
    EXPECT_EQ(favorite.getSlotSite(62), b);
    EXPECT_EQ(favorite.getSlotCamera(62), 2);
    // An empty slot is recognised by a site id that finds no record, which is checked here without
    // relying on any particular id value.
    for (int32_t slot : {9, 59, 61}) {
        EXPECT_EQ(SiteContainer::getInstance()->find(favorite.getSlotSite(slot)), nullptr) << slot;
    }
}

TEST_F(FavoriteEditorsTest, TheMoveWalkStopsAtBothEnds) {
    storeSite("Site A", 2);
    struct Case {
        int32_t row;
        uint32_t button;
        int32_t selected;
    };
    // Rows 0 and 63 are the ends, where the camera must stay put. Rows 1 and 62 must reach the
    // end, and row 4 is an ordinary move by one.
    const Case cases[] = {{0, E::kUpButton, 0}, {1, E::kUpButton, 0}, {4, E::kUpButton, 3},
                          {63, E::kDownButton, 63}, {62, E::kDownButton, 63}};
    for (const Case& c : cases) {
        // A new favorite for each case, so the camera placed by one case cannot be mistaken for
        // that of the next.
        Favorite favorite;
        run(favorite, true, [&](E& dialog, QWidget* window) {
            dialog.siteTree().selectItem(treeItem(dialog, L"Site A", 1));
            selectOnly(dialog, c.row);
            DialogOperator::click(window, E::kAddButton);
            // Makes sure the camera is in its start row before the move, otherwise a later
            // mismatch would say nothing about the button.
            ASSERT_EQ(dialog.slot(c.row).kind, Slot::kCamera);
            DialogOperator::click(window, c.button);
            EXPECT_EQ(dialog.slot(c.selected).kind, Slot::kCamera) << c.row;
            EXPECT_EQ(dialog.slotList().getItemText(c.selected, 2), L"Site A 2") << c.row;
            // The first column numbers the position and does not travel with the camera: moving
            // from row 4 to row 3 must show "4" there.
            EXPECT_EQ(dialog.slotList().getItemText(c.selected, 0), std::to_wstring(c.selected + 1)) << c.row;
            // The selection follows the camera, so repeated clicks keep moving the same one.
            // Searching from -1 returns the first selected row.
            EXPECT_EQ(dialog.slotList().getNextItem(-1, LVNI_SELECTED), c.selected) << c.row;
            DialogOperator::click(window, IDCANCEL);
        });
    }
}

TEST_F(FavoriteEditorsTest, NamesCutAt32ADuplicateInAnotherCaseIsRefusedButItsOwnNameIsKept) {
    storeFavorite("LOBBY");
    const UniqueID own = storeFavorite("Hall");
    // Edits a copy, so the container still holds "Hall" as the stored record that the name is
    // compared with.
    Favorite favorite = *FavoriteContainer::getInstance()->find(own);
    const intptr_t result = run(favorite, false, [&](E&, QWidget* window) {
        EXPECT_EQ(window->windowTitle().toStdWString(), languageText("IDS_EDIT_FAVORITE"));
        // Pairs of typed and kept length: 32 characters are kept whole, and the 33rd is cut off.
        for (const auto& [typed, kept] : {std::pair{16, 16}, std::pair{17, 17}, std::pair{32, 32}, std::pair{33, 32}}) {
            DialogOperator::type(window, E::kNameEdit, QString(typed, 'n'));
            EXPECT_EQ(DialogOperator::text(window, E::kNameEdit).size(), kept);
        }
        DialogOperator::type(window, E::kNameEdit, "");
        EXPECT_FALSE(DialogOperator::enabled(window, IDOK));
        // The answer is queued before the click that raises the box, because the box blocks that
        // click until it is answered.
        _operator.then(DialogOperator::answerBox());
        DialogOperator::type(window, E::kNameEdit, "lobby");
        DialogOperator::click(window, IDOK);
        // The refusal leaves the dialog open. "Hall" is in the table too, but as this favorite's
        // own record, so it must pass without a second box.
        DialogOperator::type(window, E::kNameEdit, "Hall");
        DialogOperator::click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(_operator.boxes(), (std::vector<std::wstring>{languageText("IDS_ENTER_DIFFERENT_FAVORITE_NAME")}));
    EXPECT_EQ(favorite.getName(), "Hall");
}

TEST_F(FavoriteEditorsTest, AGroupMadeWithNewIsChosenAndStaysStoredAfterCancel) {
    Favorite favorite;
    const intptr_t result = run(favorite, true, [&](E&, QWidget* window) {
        EXPECT_EQ(DialogOperator::text(window, E::kGroupList), QString::fromStdWString(languageText("IDS_NA")));
        // The New button opens a second modal dialog inside the click, so the step that fills it
        // in has to be waiting beforehand.
        _operator.then([](QWidget* group) {
            DialogOperator::type(group, GroupSetupDialog::kNameEdit, "Floor 1");
            DialogOperator::click(group, IDOK);
        });
        DialogOperator::click(window, E::kNewGroup);
        EXPECT_EQ(DialogOperator::text(window, E::kGroupList), "Floor 1");
        DialogOperator::click(window, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    GroupContainer& groups = *GroupContainer::getInstance(Group::kFavoriteGroup);
    // The group is stored when its own dialog is confirmed, so cancelling the favorite does not
    // take it back.
    ASSERT_EQ(groups.records().size(), 1u);
    EXPECT_EQ(groups.records().begin()->second->getName(), "Floor 1");
}

// Crafted rows: a channel beyond the site's cameras, a deleted site, a deleted group and layout 12.
TEST_F(FavoriteEditorsTest, CraftedSlotsOpenSanelyAndAreStoredBackSanely) {
    const UniqueID a = storeSite("Site A", 4);
    const UniqueID gone = storeSite("Gone", 4);
    auto favorite = std::make_unique<Favorite>();
    favorite->setName("Odd");
    favorite->setSlotSite(0, a);
    favorite->setSlotCamera(0, 2);
    // No camera is set for slot 1 here, as the SQL below gives it an impossible one.
    favorite->setSlotSite(1, a);
    favorite->setSlotSite(2, gone);
    favorite->setGroupId(UniqueID());
    // The id is read before add is handed the pointer, which may no longer be usable afterwards.
    const UniqueID id = favorite->getId();
    ASSERT_TRUE(FavoriteContainer::getInstance()->add(favorite));
    // Removed only after the favorite is stored, so the row is left pointing at a site that no
    // longer exists.
    ASSERT_TRUE(SiteContainer::getInstance()->remove(*SiteContainer::getInstance()->find(gone)));
    // The table is changed while the container is closed, and opening it again reads the crafted
    // values from the file.
    FavoriteContainer::getInstance()->close();
    // The columns count from 1, so cam2 belongs to slot 1, which has a valid site but now a
    // channel far beyond its four cameras.
    const std::string sql = "UPDATE favorites SET cam2=40, layout=12 WHERE name='Odd';";
    // Needs the sqlite3 command-line tool. The double quotes around the statement keep the single
    // quotes of its name condition intact in the shell.
    ASSERT_EQ(std::system(("sqlite3 '" + database() + "' \"" + sql + "\"").c_str()), 0);
    FavoriteContainer::getInstance()->open(database());
    Favorite stored = *FavoriteContainer::getInstance()->find(id);
    const intptr_t result = run(stored, false, [&](E& dialog, QWidget* window) {
        EXPECT_EQ(dialog.slotList().getItemText(0, 2), L"Site A 3");
        EXPECT_EQ(dialog.slotList().getItemText(1, 2), L"Site A 1") << "channel 40 shows the first camera";
        EXPECT_EQ(dialog.slotList().getItemText(2, 1), languageText("IDS_NA"));
        EXPECT_EQ(dialog.slotList().getItemText(2, 2), L"");
        EXPECT_EQ(DialogOperator::text(window, E::kGroupList), QString::fromStdWString(languageText("IDS_NA")));
        DialogOperator::click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    // The replacement is stored as well as shown: channel 40 comes back as 0, while the valid
    // channel 2 of slot 0 is untouched.
    EXPECT_EQ(stored.getSlotCamera(1), 0);
    EXPECT_EQ(stored.getSlotCamera(0), 2);
    EXPECT_EQ(SiteContainer::getInstance()->find(stored.getSlotSite(2)), nullptr);
    // Layout 12 has to end up between 0 and 8, whichever value the editor picks.
    EXPECT_GE(stored.getLayout(), 0);
    EXPECT_LE(stored.getLayout(), 8);
    ASSERT_TRUE(FavoriteContainer::getInstance()->update(stored));
}

namespace {
// Grabs the window as it looks at that moment, so it must be called before the step closes the
// dialog.
void savePng(QWidget* window, const std::string& name) {
    fs::create_directories(DVR_TEST_PNG_DIR);
    window->grab().save(QString::fromStdString(std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png"));
}
} // namespace

TEST_F(FavoriteEditorsTest, TheEditorIsPicturedInEnglishAndKorean) {
    storeSite("Site A", 8);
    storeSite("Site B", 16);
    for (const auto& [language, suffix] : {std::pair{1033, "English"}, std::pair{1042, "Korean"}}) {
        // Set before the editor is constructed in run, so the dialog is built with the texts of
        // this language.
        LanguageIdentifier::getInstance()->setLanguage(language);
        Favorite favorite;
        const std::string name = std::string("FavoriteEditor") + suffix;
        run(favorite, true, [&](E& dialog, QWidget* window) {
            DialogOperator::type(window, E::kNameEdit, "Lobby");
            // Opens the site's branch so that its cameras can be seen in the picture as well.
            dialog.siteTree().expand(treeItem(dialog, L"Site A"), TVE_EXPAND);
            dialog.siteTree().selectItem(treeItem(dialog, L"Site A"));
            DialogOperator::click(window, E::kAddButton);
            savePng(window, name);
            DialogOperator::click(window, IDCANCEL);
        });
    }
}

TEST_F(FavoriteEditorsTest, TheLabelsStandInOneColumn) {
    Favorite favorite;
    run(favorite, true, [&](E& dialog, QWidget* window) {
        const CRect name = dialog.childRect(*dialog.getDlgItem(E::kNameLabel));
        // The name label is the reference: the other three must share its left edge and width, and
        // the label id is printed on a mismatch.
        for (const uint32_t label : {E::kDescriptionLabel, E::kLayoutLabel, E::kGroupLabel}) {
            const CRect place = dialog.childRect(*dialog.getDlgItem(label));
            EXPECT_EQ(place.left, name.left) << label;
            EXPECT_EQ(place.width(), name.width()) << label;
        }
        DialogOperator::click(window, IDCANCEL);
    });
}
