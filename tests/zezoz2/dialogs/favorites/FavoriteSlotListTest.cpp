// The favorite editor without groups: its slot list edited in place with the site and camera boxes, on real
// site and favorite tables.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <functional>

#include "appdata/Favorite.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/SiteContainer.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Window.h"
#include "lnf/LanguageIdentifier.h"
#include "fixtures/DialogOperator.h"
#include "fixtures/EditionFolder.h"
#include "fixtures/StoredRecords.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/favorites/FavoriteSetupDialog.h"

namespace fs = std::filesystem;
using namespace platform::ui;
using D = FavoriteSetupDialog;
using L = FavoriteSetupListCtrl;

// Opens the site and favorite containers on one database in a temporary folder and drives the
// editor with real clicks. A test stores its sites, passes run() a step, and the step works on the
// open dialog and ends it with OK or Cancel. The containers are singletons, so each test must
// close them again before its folder goes away.
class FavoriteSlotListTest : public ::testing::Test {
protected:
    FavoriteSlotListTest() {
        // _folder is a member and so already exists when this body runs. In the same way the
        // destructor's body closes both containers before _folder is destroyed.
        SiteContainer::getInstance()->open(database(), false);
        FavoriteContainer::getInstance()->open(database());
    }
    ~FavoriteSlotListTest() override {
        SiteContainer::getInstance()->close();
        FavoriteContainer::getInstance()->close();
    }

    std::string database() const { return _folder.file("app.db"); }
    // doModal() blocks until the dialog ends, so the step is queued first and runs inside it. The
    // dialog lives only in this call: references taken from it in a step are dead once run()
    // returns the button's id.
    intptr_t run(Favorite& favorite, bool adding, const std::function<void(D&, QWidget*)>& step) {
        D dialog(favorite, adding);
        _operator.then([&](QWidget* window) { step(dialog, window); });
        return dialog.doModal();
    }
    // A press and release of the left button on a cell, as the mouse gives them.
    static void clickCell(L& list, int32_t row, int32_t column) {
        auto* view = qobject_cast<QAbstractItemView*>(list.widget());
        // Scrolls before the rectangle is taken, since scrolling moves the cells and a row out of
        // view can't be clicked.
        list.ensureVisible(row, false);
        const CRect cell = list.getSubItemRect(row, column);
        const QPoint at = view->viewport()->mapFrom(view, QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        pumpMessages();
    }
    static void choose(CComboBox& box, int32_t entry) {
        // Qt reports a change only when the index differs from the current one, so choosing the
        // entry already shown would trigger nothing.
        qobject_cast<QComboBox*>(box.widget())->setCurrentIndex(entry);
        pumpMessages();
    }
    static std::vector<std::wstring> entries(CComboBox& box) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < box.getCount(); ++i) {
            texts.push_back(box.getLBText(i));
        }
        return texts;
    }

    EditionFolder _folder;
    DialogOperator _operator;
};

TEST_F(FavoriteSlotListTest, ASiteChosenInTheBoxIsTheOneStoredAndItsCameraBoxOpensOverTheRow) {
    // Stored out of alphabetical order, so that the box's order differs from the table's.
    const UniqueID zulu = storeSite("Zulu", 4);
    const UniqueID alpha = storeSite("alpha", 2);
    const UniqueID mike = storeSite("Mike", 8);
    Favorite favorite;
    const intptr_t result = run(favorite, true, [&](D& dialog, QWidget* window) {
        L& list = dialog.slotList();
        EXPECT_FALSE(DialogOperator::enabled(window, IDOK)) << "no name yet";
        ASSERT_EQ(list.getItemCount(), 64);
        EXPECT_EQ(list.getItemText(63, L::kNumberColumn), L"64");
        EXPECT_EQ(list.getItemText(5, L::kSiteColumn), languageText("IDS_NA"));
        // Names are sorted without regard to case, behind the entry for no site. By upper and
        // lower case "alpha" would come last, and in the order of storing "Zulu" would come first.
        EXPECT_EQ(entries(list.siteBox()),
                  (std::vector<std::wstring>{languageText("IDS_NA"), L"alpha", L"Mike", L"Zulu"}));
        // The first id stands for no site and isn't known in advance, so it is taken from the list
        // itself; the next check shows that no stored site has it.
        EXPECT_EQ(list.siteIds(), (std::vector<UniqueID>{list.siteIds()[0], alpha, mike, zulu}));
        EXPECT_EQ(SiteContainer::getInstance()->find(list.siteIds()[0]), nullptr);

        // The number column selects the row and opens nothing.
        clickCell(list, 5, L::kNumberColumn);
        EXPECT_EQ(list.currentRow(), 5);
        EXPECT_EQ(list.getNextItem(-1, LVNI_SELECTED), 5);
        EXPECT_FALSE(list.siteBox().isWindowVisible());
        EXPECT_FALSE(list.cameraBox().isWindowVisible());

        // Row 6's site cell opens the site box over it; choosing "Mike" opens the camera box there, and the
        // empty camera cell shows the first camera at once.
        clickCell(list, 6, L::kSiteColumn);
        ASSERT_TRUE(list.siteBox().isWindowVisible());
        EXPECT_EQ(list.getNextItem(-1, LVNI_SELECTED), 5) << "the selection stays";
        const CRect siteCell = list.getSubItemRect(6, L::kSiteColumn);
        // The box is placed one pixel below the top of its cell.
        EXPECT_EQ(list.childRect(list.siteBox()).top, siteCell.top + 1);
        // Entry 2 is Mike only in the sorted box; taken in the order of storing, the same entry
        // would give alpha.
        choose(list.siteBox(), 2);
        EXPECT_FALSE(list.siteBox().isWindowVisible());
        // The choice reaches the caller's favorite at once, not on OK. A caller that wants Cancel
        // to undo everything has to pass a copy.
        EXPECT_EQ(favorite.getSlotSite(6), mike);
        EXPECT_EQ(list.getItemText(6, L::kSiteColumn), L"Mike");
        ASSERT_TRUE(list.cameraBox().isWindowVisible());
        EXPECT_EQ(list.childRect(list.cameraBox()).top, list.getSubItemRect(6, L::kCameraColumn).top + 1);
        EXPECT_EQ(list.cameraBox().getCount(), 8);
        EXPECT_EQ(list.getItemText(6, L::kCameraColumn), L"1.Mike 1");
        // Box entries count from 0 and the cell's text from 1: entry 4 is stored as camera 4 and
        // shown as "5.Mike 5".
        choose(list.cameraBox(), 4);
        EXPECT_FALSE(list.cameraBox().isWindowVisible());
        EXPECT_EQ(favorite.getSlotCamera(6), 4);
        EXPECT_EQ(list.getItemText(6, L::kCameraColumn), L"5.Mike 5");

        // Another site for the row: the camera beyond its two cameras becomes its first.
        clickCell(list, 6, L::kSiteColumn);
        EXPECT_EQ(list.siteBox().getCurSel(), 2) << "the box opens on the cell's site";
        // Alpha has cameras 0 and 1 only, so camera 4 from Mike can't stay and falls back to 0.
        choose(list.siteBox(), 1);
        EXPECT_EQ(favorite.getSlotSite(6), alpha);
        EXPECT_EQ(favorite.getSlotCamera(6), 0);
        EXPECT_EQ(list.getItemText(6, L::kCameraColumn), L"1.alpha 1");
        // Choosing a site has opened the camera box over the row; it is hidden before the next
        // click.
        list.cameraBox().showWindow(SW_HIDE);

        // No site: the camera cell is empty and its box does not open.
        clickCell(list, 6, L::kSiteColumn);
        // Entry 0 stores the id without a site, so the lookup by the slot's id finds nothing
        // afterwards.
        choose(list.siteBox(), 0);
        EXPECT_EQ(SiteContainer::getInstance()->find(favorite.getSlotSite(6)), nullptr);
        EXPECT_EQ(list.getItemText(6, L::kCameraColumn), L"");
        clickCell(list, 6, L::kCameraColumn);
        EXPECT_FALSE(list.cameraBox().isWindowVisible());

        DialogOperator::type(window, D::kNameEdit, "Hall");
        DialogOperator::click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(favorite.getName(), "Hall");
}

TEST_F(FavoriteSlotListTest, ScrollingClosesAnOpenBoxAndLeavesTheSlot) {
    const UniqueID site = storeSite("Site A", 4);
    Favorite favorite;
    favorite.setSlotSite(0, site);
    favorite.setSlotCamera(0, 2);
    run(favorite, false, [&](D& dialog, QWidget* window) {
        L& list = dialog.slotList();
        // Runs once with a scroll message sent to the list and once with the scroll bar moved
        // directly, since the box has to close on both routes.
        for (const bool bar : {false, true}) {
            clickCell(list, 0, L::kCameraColumn);
            ASSERT_TRUE(list.cameraBox().isWindowVisible());
            EXPECT_EQ(list.cameraBox().getCurSel(), 2);
            if (bar) {
                // The scroll bar moved as the mouse moves it.
                auto* view = qobject_cast<QAbstractItemView*>(list.widget());
                view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 3);
            } else {
                sendMessage(list.getSafeHwnd(), WM_VSCROLL, SB_PAGEDOWN, 0);
            }
            pumpMessages();
            EXPECT_FALSE(list.cameraBox().isWindowVisible()) << bar;
            EXPECT_EQ(favorite.getSlotSite(0), site);
            // Closing the box by scrolling is no choice: camera 2 stays, shown as "3.Site A 3".
            EXPECT_EQ(favorite.getSlotCamera(0), 2);
            EXPECT_EQ(list.getItemText(0, L::kCameraColumn), L"3.Site A 3");
            // Returns to the top, so that the second pass starts from the same position as the
            // first.
            sendMessage(list.getSafeHwnd(), WM_VSCROLL, SB_TOP, 0);
        }
        DialogOperator::click(window, IDCANCEL);
    });
}

// Crafted rows: a channel beyond the site's cameras and a deleted site.
TEST_F(FavoriteSlotListTest, CraftedSlotsOpenSanelyAndOkStoresThem) {
    const UniqueID a = storeSite("Site A", 4);
    auto stored = std::make_unique<Favorite>();
    stored->setName("Odd");
    stored->setSlotSite(0, a);
    stored->setSlotSite(1, a);
    stored->setSlotCamera(1, 1);
    stored->setSlotSite(2, UniqueID());
    // Kept for the lookup after reopening, since add() receives the owning pointer by reference.
    const UniqueID id = stored->getId();
    ASSERT_TRUE(FavoriteContainer::getInstance()->add(stored));
    // The container is closed while sqlite3 changes the row, and opening it again loads the
    // crafted values from disk instead of those in memory.
    FavoriteContainer::getInstance()->close();
    // Columns count from 1, so cam1 is slot 0 with a camera beyond the site's 4, and cam3 is slot
    // 2, whose id belongs to no site.
    const std::string sql = "UPDATE favorites SET cam1=40, cam3=7, layout=12 WHERE name='Odd';";
    ASSERT_EQ(std::system(("sqlite3 '" + database() + "' \"" + sql + "\"").c_str()), 0);
    FavoriteContainer::getInstance()->open(database());
    auto other = std::make_unique<Favorite>();
    other->setName("LOBBY");
    ASSERT_TRUE(FavoriteContainer::getInstance()->add(other));
    // Edits a copy; the stored favorite changes only through update() at the end.
    Favorite favorite = *FavoriteContainer::getInstance()->find(id);
    const intptr_t result = run(favorite, false, [&](D& dialog, QWidget* window) {
        L& list = dialog.slotList();
        EXPECT_EQ(window->windowTitle().toStdWString(), languageText("IDS_EDIT_FAVORITE"));
        EXPECT_TRUE(DialogOperator::enabled(window, IDOK));
        EXPECT_EQ(list.getItemText(0, L::kCameraColumn), L"1.Site A 1") << "channel 40 shows the first camera";
        EXPECT_EQ(list.getItemText(1, L::kCameraColumn), L"2.Site A 2");
        EXPECT_EQ(list.getItemText(2, L::kSiteColumn), languageText("IDS_NA"));
        EXPECT_EQ(list.getItemText(2, L::kCameraColumn), L"");
        clickCell(list, 2, L::kCameraColumn);
        EXPECT_FALSE(list.cameraBox().isWindowVisible()) << "a slot without a site opens nothing";
        // The name "lobby" clashes with the stored "LOBBY" whatever the case, so the first OK
        // brings up a message box and leaves the dialog open. Its answer is queued before that
        // click. The favorite's own name "Odd" is no clash, and the second OK ends the dialog.
        _operator.then(DialogOperator::answerBox());
        DialogOperator::type(window, D::kNameEdit, "lobby");
        DialogOperator::click(window, IDOK);
        DialogOperator::type(window, D::kNameEdit, "Odd");
        DialogOperator::click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(_operator.boxes(), (std::vector<std::wstring>{languageText("IDS_ENTER_DIFFERENT_FAVORITE_NAME")}));
    // OK stores what the editor showed: camera 40 has become the first camera, and camera 7 of the
    // slot without a site has become 0.
    EXPECT_EQ(favorite.getSlotCamera(0), 0);
    EXPECT_EQ(favorite.getSlotCamera(1), 1);
    EXPECT_EQ(favorite.getSlotCamera(2), 0);
    EXPECT_EQ(favorite.getLayout(), 8) << "layout 12 opens as 8x8";
    ASSERT_TRUE(FavoriteContainer::getInstance()->update(favorite));
}

TEST_F(FavoriteSlotListTest, TheEditorIsPicturedInEnglishAndKorean) {
    const UniqueID a = storeSite("Site A", 8);
    storeSite("Site B", 16);
    // Created beforehand, because saving a picture doesn't make missing folders.
    fs::create_directories(DVR_TEST_PNG_DIR);
    for (const auto& [language, suffix] : {std::pair{1033, "English"}, std::pair{1042, "Korean"}}) {
        // Set before run() constructs the dialog, so that its texts are loaded in this language.
        LanguageIdentifier::getInstance()->setLanguage(language);
        Favorite favorite;
        for (int32_t slot = 0; slot < 4; ++slot) {
            favorite.setSlotSite(slot, a);
            favorite.setSlotCamera(slot, slot);
        }
        run(favorite, true, [&](D& dialog, QWidget* window) {
            DialogOperator::type(window, D::kNameEdit, "Lobby");
            // Opens the camera box over the second row, so that the picture shows the editing in
            // place too.
            clickCell(dialog.slotList(), 1, L::kCameraColumn);
            window->grab().save(QString::fromStdString(std::string(DVR_TEST_PNG_DIR) + "/FavoriteSlotEditor" +
                                                       suffix + ".png"));
            DialogOperator::click(window, IDCANCEL);
        });
    }
}
