/*
 * Drives a list control in report and icon style and a tree control, all in one dialog, and checks
 * what they read back and which notices the dialog recorded. A test acts through the controls' own
 * methods, through mouse events sent to the Qt views beneath them, or through the Qt model
 * directly. The fixture builds the dialog afresh for a test and empties its notices, so the counts
 * and indexes into dialog.notices begin at zero; later steps clear them again before the next
 * action. Tree batches are scoped by braces, because their items enter the tree only when the
 * batch is destroyed.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>

#include "ControlsDialog.h"
#include "QtApp.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"

using namespace platform::ui;
using namespace controls;

namespace {
// A strip of solid squares, one colour each.
platform::gfx::ImageList squares(int size, std::initializer_list<QRgb> colours) {
    // One cell per colour, side by side: two colours at size 32 make a strip 64 wide and 32 high,
    // and `left` steps 0, 32 to the start of the next cell.
    QImage strip(size * static_cast<int>(colours.size()), size, QImage::Format_RGB32);
    int left = 0;
    for (QRgb colour : colours) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                strip.setPixel(left + x, y, colour);
            }
        }
        left += size;
    }
    platform::gfx::ImageList list(size, size, static_cast<int>(colours.size()));
    // Magenta is the mask colour, so a square of that colour would not stay solid; the tests must
    // pick other colours.
    list.addMasked(strip, platform::gfx::rgb(255, 0, 255));
    return list;
}

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt allows no widget before the application object exists, so this has to come first.
        qtApp();
        addTemplate();
        // The ids are set before create so that they are in place while the dialog builds its
        // controls.
        dialog.listViews = {kReport, kIcons};
        ASSERT_TRUE(dialog.create(kTemplate));
        report = dynamic_cast<CListCtrl*>(dialog.getDlgItem(kReport));
        tree = dynamic_cast<CTreeCtrl*>(dialog.getDlgItem(kTree));
        // The casts give null for a control of another class. A fatal failure in SetUp makes gtest
        // skip the test body, so the tests can use both pointers unchecked.
        ASSERT_NE(report, nullptr);
        ASSERT_NE(tree, nullptr);
        // Drops whatever was recorded while the controls were being created; without this the
        // exact notice counts in the tests could be off.
        dialog.clear();
    }

    // visualRect answers in viewport coordinates, so the point fits events sent to viewport() and
    // needs no mapping. It is the middle of the cell in column 0, not of the whole row.
    QPoint rowCentre(CListCtrl& list, int row) {
        auto* view = static_cast<QAbstractItemView*>(list.widget());
        return view->visualRect(view->model()->index(row, 0)).center();
    }
    // The item's rectangle is taken as relative to the view widget and mapped into its viewport,
    // where the mouse events go. The point is 30 pixels in from the left edge and halfway down: a
    // rect from y 20 to 40 gives y 30 before mapping.
    QPoint itemCentre(HTREEITEM item) {
        const CRect rect = tree->getItemRect(item);
        auto* view = static_cast<QAbstractItemView*>(tree->widget());
        return view->viewport()->mapFrom(view, QPoint(rect.left + 30, (rect.top + rect.bottom) / 2));
    }
    // Item views are scroll areas and take their mouse events on the viewport, so a click sent to
    // the outer widget would not reach the items.
    QWidget* viewport(CWnd& window) { return static_cast<QAbstractItemView*>(window.widget())->viewport(); }
    // What a mouse sends for a double click: press, release, double click, release.
    void doubleClick(QWidget* target, QPoint at) {
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        // Built by hand because the second press of a double click arrives as its own event type
        // in place of a plain press. sendEvent delivers it before returning, so it stays between
        // the two releases.
        QMouseEvent second(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &second);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    }

    RecordingDialog dialog;
    // Both pointers are borrowed from the dialog and looked up anew in SetUp; the fixture never
    // deletes them.
    CListCtrl* report = nullptr;
    CTreeCtrl* tree = nullptr;
};
} // namespace

TEST_F(ListViewTest, ReportRowsColumnsAndData) {
    EXPECT_EQ(report->insertItem(0, L"early"), 0); // a row before any column keeps its text in column 0
    EXPECT_EQ(report->insertColumn(0, L"Camera", LVCFMT_LEFT, 120), 0);
    EXPECT_EQ(report->insertColumn(1, L"Event", LVCFMT_RIGHT, 90), 1);
    EXPECT_EQ(report->getColumnCount(), 2);
    EXPECT_EQ(report->getColumnWidth(0), 120);
    EXPECT_EQ(report->getItemText(0, 0), L"early");
    // An index past the end appends: with one row present, 5 becomes 1. The next insert at 1 then
    // pushes "late" down to row 2, which is why the calls below address it there.
    EXPECT_EQ(report->insertItem(5, L"late"), 1);
    EXPECT_EQ(report->insertItem(1, L"middle"), 1);
    EXPECT_TRUE(report->setItemText(2, 1, L"motion"));
    EXPECT_FALSE(report->setItemText(2, 2, L"no such column"));
    EXPECT_FALSE(report->setItemText(9, 0, L"no such row"));
    EXPECT_TRUE(report->setItemData(2, 77));
    EXPECT_EQ(report->getItemCount(), 3);
    EXPECT_EQ(report->getItemText(2, 0), L"late");
    EXPECT_EQ(report->getItemText(2, 1), L"motion");
    EXPECT_EQ(report->getItemData(2), 77u);
    // Only too large an index is brought into range; a negative one is refused with -1 and adds no
    // row.
    EXPECT_EQ(report->insertItem(-1, L"refused"), -1);
    EXPECT_TRUE(report->deleteItem(0));
    EXPECT_EQ(report->getItemText(0, 0), L"middle");
    // Column 1 held "motion"; the rows themselves stay, and one column is left.
    EXPECT_TRUE(report->deleteColumn(1));
    EXPECT_EQ(report->getColumnCount(), 1);
    EXPECT_TRUE(report->deleteAllItems());
    EXPECT_EQ(report->getItemCount(), 0);
    // Inserting, editing and deleting from code told the dialog nothing; no row was selected at
    // any point here.
    EXPECT_TRUE(dialog.notices.empty());
}

// Builds the same row twice, once with insertRow and once with insertItem plus setItemText, then
// compares the two as the control and as the Qt model report them.
TEST_F(ListViewTest, AWholeRowIsInsertedAsItsTextsWouldBeOneByOne) {
    report->insertColumn(0, L"Camera", LVCFMT_LEFT, 120);
    report->insertColumn(1, L"Event", LVCFMT_RIGHT, 90);
    report->insertColumn(2, L"Note", LVCFMT_CENTER, 90);
    auto& model = *static_cast<QAbstractItemView*>(report->widget())->model();
    int inserted = 0;
    // Counts the model's signals, not its rows, so a row announced twice or a refused row that was
    // still announced would show.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    EXPECT_EQ(report->insertRow(0, {L"gate", L"motion", L"night"}, 1), 0);
    // Goes in above the "gate" row, which moves to index 1. The refused insert after it emits
    // nothing, so two signals remain.
    EXPECT_EQ(report->insertRow(0, {L"door"}), 0);
    EXPECT_EQ(report->insertRow(-1, {L"refused"}), -1);
    EXPECT_EQ(inserted, 2);
    // The comparison row, with the same three texts and image 1, placed at index 2 beneath the one
    // insertRow made.
    report->insertItem(2, L"gate", 1);
    report->setItemText(2, 1, L"motion");
    report->setItemText(2, 2, L"night");
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(report->getItemText(1, column), report->getItemText(2, column));
        EXPECT_EQ(model.data(model.index(1, column), Qt::DisplayRole), model.data(model.index(2, column), Qt::DisplayRole));
    }
    // The right and centred columns carry their alignment, the left one the default.
    for (int column = 1; column < 3; ++column) {
        EXPECT_EQ(model.data(model.index(1, column), Qt::TextAlignmentRole),
                  model.data(model.index(2, column), Qt::TextAlignmentRole));
    }
    EXPECT_EQ(report->getItemText(0, 0), L"door");
    // One text was given for three columns; the columns without a text read as empty.
    EXPECT_EQ(report->getItemText(0, 1), L"");
    EXPECT_EQ(report->getItemImage(1), 1);
    EXPECT_TRUE(dialog.notices.empty());
}

TEST_F(ListViewTest, ReportTellsSelectionChangesClicksAndColumnClicks) {
    report->insertColumn(0, L"Name", LVCFMT_LEFT, 100);
    report->insertColumn(1, L"Size", LVCFMT_LEFT, 100);
    for (int row = 0; row < 3; ++row) {
        report->insertItem(row, L"row " + std::to_wstring(row));
        // Row data 100, 101 and 102 lets the notice's lParam show which row it speaks of: row 1
        // must bring 101.
        report->setItemData(row, 100 + row);
    }
    // One click gives two notices in a fixed order, the selection change first and the click after
    // it, so a handler of NM_CLICK already finds the new selection.
    QTest::mouseClick(viewport(*report), Qt::LeftButton, {}, rowCentre(*report, 1));
    ASSERT_EQ(dialog.notices.size(), 2u);
    EXPECT_EQ(dialog.notices[0].code, LVN_ITEMCHANGED);
    EXPECT_EQ(dialog.notices[0].list.iItem, 1);
    EXPECT_EQ(dialog.notices[0].list.uOldState, 0u);
    // Masked because the new state may hold other bits, such as the focus, beside the selected
    // one.
    EXPECT_EQ(dialog.notices[0].list.uNewState & LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(dialog.notices[0].list.lParam, 101);
    EXPECT_EQ(dialog.notices[1].code, NM_CLICK);
    EXPECT_EQ(dialog.notices[1].click.iItem, 1);
    // The search begins after the given row, so -1 includes row 0.
    EXPECT_EQ(report->getNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(report->getSelectedCount(), 1);

    dialog.clear();
    // The second argument holds the new bits and the third says which bits to change; both flags
    // are in both, so both are set.
    report->setItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Single selection: the old row is told it lost the selection, then the new one that it has it.
    ASSERT_EQ(dialog.notices.size(), 2u);
    EXPECT_EQ(dialog.notices[0].list.iItem, 1);
    EXPECT_EQ(dialog.notices[0].list.uNewState, 0u);
    EXPECT_EQ(dialog.notices[1].list.iItem, 2);
    EXPECT_EQ(report->getItemState(2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(report->getItemState(1, LVIS_SELECTED), 0u);

    dialog.clear();
    // Three pixels above the viewport's bottom edge lies below the last of the three rows, so the
    // click hits none.
    QTest::mouseClick(viewport(*report), Qt::RightButton, {}, QPoint(5, viewport(*report)->height() - 3));
    // A click on no row lets go of the selection, then tells the click.
    ASSERT_FALSE(dialog.notices.empty());
    // Only the last notice is checked, since the lost selection is told before it.
    EXPECT_EQ(dialog.notices.back().code, NM_RCLICK);
    EXPECT_EQ(dialog.notices.back().click.iItem, -1);

    dialog.clear();
    QHeaderView* header = static_cast<QTableView*>(report->widget())->horizontalHeader();
    // The header has a viewport of its own. Ten pixels past the start of section 1 is well inside
    // the 100 pixel wide "Size" column and clear of the edge where a drag would resize it.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(1) + 10, 5));
    ASSERT_EQ(dialog.notices.size(), 1u);
    EXPECT_EQ(dialog.notices[0].code, LVN_COLUMNCLICK);
    EXPECT_EQ(dialog.notices[0].list.iSubItem, 1);
    // A column click belongs to no row, so the column stands in iSubItem and the row is -1.
    EXPECT_EQ(dialog.notices[0].list.iItem, -1);
}

TEST_F(ListViewTest, CheckBoxesAreToldAsStateImageChanges) {
    report->insertColumn(0, L"Sensor", LVCFMT_LEFT, 100);
    report->insertItem(0, L"door");
    // Turning the style on gives the row already present a clear box, and that change is not told
    // to the dialog.
    report->setExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    EXPECT_EQ(report->getExtendedStyle(), LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    EXPECT_FALSE(report->getCheck(0));
    EXPECT_TRUE(dialog.notices.empty());
    report->setCheck(0, true);
    ASSERT_EQ(dialog.notices.size(), 1u);
    // State image 1 is the clear box and 2 the checked one. The notice carries them as masks, so
    // checking the box reads as a step from mask 1 to mask 2.
    EXPECT_EQ(dialog.notices[0].list.uOldState, indexToStateImageMask(1));
    EXPECT_EQ(dialog.notices[0].list.uNewState, indexToStateImageMask(2));
    EXPECT_TRUE(report->getCheck(0));
    // Setting the value the box already has is no change, so the count stays at one.
    report->setCheck(0, true);
    EXPECT_EQ(dialog.notices.size(), 1u);
    // The box the user clears, as the view tells the model.
    auto& model = *static_cast<QAbstractItemView*>(report->widget())->model();
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    // Qt views report a clicked box through setData with this role, so this takes the user's path
    // without depending on where the box is drawn.
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_EQ(dialog.notices.size(), 2u);
    EXPECT_EQ(dialog.notices[1].list.uOldState, indexToStateImageMask(2));
    EXPECT_EQ(dialog.notices[1].list.uNewState, indexToStateImageMask(1));
    EXPECT_FALSE(report->getCheck(0));
    // Rows inserted later get a clear box; without the style the boxes go, untold.
    report->insertItem(1, L"window");
    EXPECT_EQ(report->getItemState(1, LVIS_STATEIMAGEMASK), indexToStateImageMask(1));
    report->setExtendedStyle(LVS_EX_FULLROWSELECT);
    EXPECT_EQ(report->getItemState(0, LVIS_STATEIMAGEMASK), 0u);
    // An invalid value for this role makes a Qt view draw no box at all, whereas Qt::Unchecked
    // would still draw an empty one.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::CheckStateRole).isValid());
    EXPECT_EQ(dialog.notices.size(), 2u);
}

TEST_F(ListViewTest, ManyRowsAreInsertedAtOnceFromTheTextsTheyAreGiven) {
    report->insertColumn(0, L"Level", LVCFMT_LEFT, 80);
    report->insertColumn(1, L"Contents", LVCFMT_RIGHT, 200);
    report->insertItem(0, L"kept");
    auto& model = *static_cast<QAbstractItemView*>(report->widget())->model();
    int inserted = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    std::vector<size_t> asked;
    // Texts past the last column are dropped; a text outside the basic plane keeps its surrogate pair.
    EXPECT_EQ(report->insertRows(0, 3,
                                 [&](size_t row, std::vector<std::wstring>& texts) {
                                     asked.push_back(row);
                                     texts = {L"row " + std::to_wstring(row), L"\U0001F4F7 camera", L"extra"};
                                 }),
              0);
    EXPECT_EQ(asked, (std::vector<size_t>{0, 1, 2}));
    // Three rows, one signal: the view updates once for the whole block.
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(report->getItemCount(), 4);
    EXPECT_EQ(report->getItemText(2, 0), L"row 2");
    EXPECT_EQ(report->getItemText(2, 1), L"\U0001F4F7 camera");
    // The four bytes are the UTF-8 form of U+1F4F7, so the model must hold the same character as
    // the wide text above.
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QString::fromUtf8("\xF0\x9F\x93\xB7 camera"));
    EXPECT_EQ(model.data(model.index(2, 1), Qt::TextAlignmentRole).toInt(),
              static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(report->getItemText(3, 0), L"kept");
    EXPECT_EQ(report->getItemImage(1), -1);
    // The index follows the rules of single inserts: negative is refused, and 99 with four rows
    // present becomes 4.
    EXPECT_EQ(report->insertRows(-1, 1, [](size_t, std::vector<std::wstring>&) {}), -1);
    EXPECT_EQ(report->insertRows(99, 1, [](size_t, std::vector<std::wstring>& texts) { texts = {L"last"}; }), 4);
    EXPECT_EQ(report->getItemText(4, 0), L"last");
    EXPECT_EQ(report->getItemText(4, 1), L"");

    // A column inserted between moves the texts after it.
    report->insertColumn(1, L"Time", LVCFMT_LEFT, 60);
    EXPECT_EQ(report->getItemText(2, 1), L"");
    EXPECT_EQ(report->getItemText(2, 2), L"\U0001F4F7 camera");
    EXPECT_TRUE(report->deleteColumn(0));
    EXPECT_EQ(report->getItemText(2, 1), L"\U0001F4F7 camera");
    EXPECT_TRUE(dialog.notices.empty());
}

TEST_F(ListViewTest, IconListShowsImagesAndFindsRowsByPoint) {
    auto* icons = dynamic_cast<CListCtrl*>(dialog.getDlgItem(kIcons));
    ASSERT_NE(icons, nullptr);
    const platform::gfx::ImageList images = squares(32, {qRgb(200, 0, 0), qRgb(0, 160, 0)});
    // The call answers with the list set before, which is null the first time.
    EXPECT_EQ(icons->setImageList(&images, LVSIL_NORMAL), nullptr);
    icons->insertItem(0, L"Front door", 0);
    icons->insertItem(1, L"Garage", 1);
    EXPECT_EQ(icons->getItemImage(1), 1);
    const CRect second = icons->getItemRect(1);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(icons->hitTest(second.centerPoint()), 1);
    // Two pixels in from the bottom right corner of the client area, away from both icons.
    EXPECT_EQ(icons->hitTest(CPoint(icons->getClientRect().right - 2, icons->getClientRect().bottom - 2)),
              -1);
    // The control hands back the address it was given, not that of a copy, so the list must
    // outlive its use there.
    EXPECT_EQ(icons->getImageList(LVSIL_NORMAL), &images);
    // Rows show the image list given after them; an index past its end shows none.
    const platform::gfx::ImageList blue = squares(32, {qRgb(0, 0, 200)});
    auto& model = *static_cast<QAbstractItemView*>(icons->widget())->model();
    // Samples the middle of the 32 pixel square and cuts off the alpha byte, which qRgb sets to
    // 0xFF; the expected colours are cut the same way. A row without an icon gives 0.
    const auto colourOf = [&](int row) {
        const QIcon icon = qvariant_cast<QIcon>(model.data(model.index(row, 0), Qt::DecorationRole));
        return icon.isNull() ? QRgb(0) : icon.pixmap(32, 32).toImage().pixel(16, 16) & 0xFFFFFF;
    };
    EXPECT_EQ(colourOf(1), qRgb(0, 160, 0) & 0xFFFFFF);
    icons->setImageList(&blue, LVSIL_NORMAL);
    EXPECT_EQ(colourOf(0), qRgb(0, 0, 200) & 0xFFFFFF);
    // Row 1 still asks for image 1, but the blue list holds only image 0, so no icon is drawn.
    EXPECT_EQ(colourOf(1), 0u);
}

TEST_F(ListViewTest, TreeItemsSelectionAndExpansion) {
    const platform::gfx::ImageList images = squares(16, {qRgb(0, 0, 200), qRgb(250, 200, 0)});
    tree->setImageList(&images);
    const HTREEITEM site = tree->insertItem(L"Site A", 0, 1);
    const HTREEITEM camera1 = tree->insertItem(L"Camera 1", 0, 1, site);
    const HTREEITEM camera3 = tree->insertItem(L"Camera 3", 0, 1, site);
    // Placed after camera1, not at the end: although "Camera 3" was inserted earlier, the order
    // becomes 1, 2, 3.
    const HTREEITEM camera2 = tree->insertItem(L"Camera 2", 0, 1, site, camera1);
    const HTREEITEM first = tree->insertItem(L"Site 0", TVI_ROOT, TVI_FIRST);
    tree->setItemData(camera2, 2002);
    EXPECT_EQ(tree->getCount(), 5);
    EXPECT_EQ(tree->getRootItem(), first);
    EXPECT_EQ(tree->getNextSiblingItem(first), site);
    EXPECT_EQ(tree->getChildItem(site), camera1);
    EXPECT_EQ(tree->getNextSiblingItem(camera1), camera2);
    EXPECT_EQ(tree->getNextSiblingItem(camera2), camera3);
    EXPECT_EQ(tree->getPrevSiblingItem(camera3), camera2);
    EXPECT_EQ(tree->getParentItem(camera2), site);
    EXPECT_EQ(tree->getParentItem(site), 0u);
    EXPECT_TRUE(tree->itemHasChildren(site));
    EXPECT_EQ(tree->getItemText(camera2), L"Camera 2");
    EXPECT_TRUE(dialog.notices.empty());

    // Expanding from code is not told; the user's double click is.
    EXPECT_TRUE(tree->expand(site, TVE_EXPAND));
    EXPECT_EQ(tree->getItemState(site, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_TRUE(dialog.notices.empty());
    // Closed again so that the double click below has something to open; on an open item it would
    // collapse instead.
    tree->expand(site, TVE_COLLAPSE);

    doubleClick(viewport(*tree), itemCentre(site));
    std::vector<int32_t> codes;
    for (const auto& notice : dialog.noticesFrom(kTree)) {
        codes.push_back(notice.code);
    }
    // The whole order is fixed: the selection changes before the first click is told, the
    // expansion comes before NM_DBLCLK, and the last release adds a second NM_CLICK.
    EXPECT_EQ(codes, (std::vector<int32_t>{TVN_SELCHANGED, NM_CLICK, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED,
                                           NM_DBLCLK, NM_CLICK}));
    const auto notices = dialog.noticesFrom(kTree);
    EXPECT_EQ(notices[0].tree.action, TVC_BYMOUSE);
    EXPECT_EQ(notices[0].tree.itemNew.hItem, site);
    // Nothing was selected before, and no item is written as handle 0.
    EXPECT_EQ(notices[0].tree.itemOld.hItem, 0u);
    EXPECT_EQ(notices[3].tree.action, TVE_EXPAND);
    EXPECT_EQ(notices[3].tree.itemNew.hItem, site);
    EXPECT_EQ(tree->getSelectedItem(), site);

    dialog.clear();
    // Selecting from code is told as well, unlike expanding; the action TVC_UNKNOWN sets it apart
    // from TVC_BYMOUSE.
    tree->selectItem(camera2);
    ASSERT_EQ(dialog.notices.size(), 1u);
    EXPECT_EQ(dialog.notices[0].tree.action, TVC_UNKNOWN);
    EXPECT_EQ(dialog.notices[0].tree.itemOld.hItem, site);
    EXPECT_EQ(dialog.notices[0].tree.itemNew.hItem, camera2);
    EXPECT_EQ(dialog.notices[0].tree.itemNew.lParam, 2002);
    EXPECT_EQ(tree->hitTest(tree->getItemRect(camera2).centerPoint()), camera2);

    EXPECT_TRUE(tree->deleteItem(site));
    // The count covers all levels: of five items, the site goes with its three cameras and only
    // "Site 0" is left.
    EXPECT_EQ(tree->getCount(), 1);
    EXPECT_TRUE(tree->deleteAllItems());
    EXPECT_EQ(tree->getRootItem(), 0u);
}

// A batch places its items as one-by-one inserts do, and the view hears of each parent's new items once.
TEST_F(ListViewTest, TreeBatchPlacesItemsAsSingleInsertsAndTellsTheViewOncePerParent) {
    const HTREEITEM bravo = tree->insertItem(L"bravo", TVI_ROOT, TVI_LAST);
    const HTREEITEM delta = tree->insertItem(L"Delta", TVI_ROOT, TVI_LAST);
    auto* model = static_cast<QAbstractItemView*>(tree->widget())->model();
    int notices = 0;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++notices; });
    HTREEITEM charlie = 0;
    {
        // The batch lives until the closing brace, and its destructor is what puts the items into
        // the tree.
        CTreeCtrl::ItemBatch batch(*tree);
        for (const wchar_t* text : {L"echo", L"Alpha", L"charlie", L"alpha", L"Bravo"}) {
            // After the text come the two image indexes, the item data, the parent and the place
            // among its siblings.
            const HTREEITEM item = batch.insertItem(text, 0, 0, 7, TVI_ROOT, TVI_SORT);
            if (std::wstring(text) == L"charlie") {
                charlie = item;
            }
        }
        // The handle of an item still waiting in the batch already serves as a parent. TVI_LAST
        // keeps the order given, so "camera 2" stays ahead of "camera 1".
        batch.insertItem(L"camera 2", 0, 0, 2, charlie, TVI_LAST);
        batch.insertItem(L"camera 1", 0, 0, 1, charlie, TVI_LAST);
        batch.insertItem(L"last", 0, 0, 0, delta, TVI_LAST);
        // Not in the tree before the batch ends.
        EXPECT_EQ(tree->getCount(), 2);
        EXPECT_EQ(tree->getParentItem(charlie), 0u);
    }
    std::vector<std::wstring> top;
    for (HTREEITEM item = tree->getRootItem(); item; item = tree->getNextSiblingItem(item)) {
        top.push_back(tree->getItemText(item));
    }
    // Each new one after the siblings that sort with it or before it: "Bravo" after "bravo", the alphas in
    // the order given.
    EXPECT_EQ(top, (std::vector<std::wstring>{L"Alpha", L"alpha", L"bravo", L"Bravo", L"charlie", L"Delta", L"echo"}));
    EXPECT_EQ(tree->getParentItem(charlie), 0u);
    const HTREEITEM first = tree->getChildItem(charlie);
    EXPECT_EQ(tree->getItemText(first), L"camera 2");
    EXPECT_EQ(tree->getItemText(tree->getNextSiblingItem(first)), L"camera 1");
    EXPECT_EQ(tree->getItemData(first), 2u);
    EXPECT_EQ(tree->getItemText(tree->getChildItem(delta)), L"last");
    // Two items from before, five at the top level and three children.
    EXPECT_EQ(tree->getCount(), 10);
    // "Alpha alpha" before bravo, "Bravo charlie" between bravo and Delta, "echo" after it; and "last".
    EXPECT_EQ(notices, 4);
    // Both sides must name "Bravo", so the links agree when walked forwards and backwards.
    EXPECT_EQ(tree->getNextSiblingItem(bravo), tree->getPrevSiblingItem(charlie));
}

// Texts of the basic plane, past it, and with a stray surrogate read back as the full conversion makes them.
TEST_F(ListViewTest, TreeItemTextsKeepCharactersPastTheBasicPlaneAndMendStraySurrogates) {
    const std::wstring texts[] = {L"Caf\u00e9 \u5317\u4eac", L"Cam \U0001F4F7 1", std::wstring(L"ab") + wchar_t(0xD800)};
    for (const std::wstring& text : texts) {
        // The expected text comes from Qt's own round trip, so the test does not spell out what a
        // stray surrogate turns into, only that the tree agrees with Qt.
        const std::wstring expected = QString::fromStdWString(text).toStdWString();
        HTREEITEM batched = 0;
        {
            CTreeCtrl::ItemBatch batch(*tree);
            batched = batch.insertItem(text, 0, 0, 0, TVI_ROOT, TVI_LAST);
        }
        EXPECT_EQ(tree->getItemText(batched), expected);
        EXPECT_EQ(tree->getItemText(tree->insertItem(text)), expected);
    }
}

// A taken item leaves the tree's walks with its children and comes back through a batch as it was.
TEST_F(ListViewTest, ATakenItemKeepsItsChildrenAndDataUntilABatchPutsItBack) {
    const HTREEITEM alpha = tree->insertItem(L"alpha", 0, 0, 11, TVI_ROOT, TVI_LAST);
    const HTREEITEM camera = tree->insertItem(L"camera", 3, 3, 12, alpha, TVI_LAST);
    const HTREEITEM bravo = tree->insertItem(L"bravo", 0, 0, 13, TVI_ROOT, TVI_LAST);
    const HTREEITEM gone = tree->insertItem(L"gone", 0, 0, 14, TVI_ROOT, TVI_LAST);
    tree->insertItem(L"gone's camera", 0, 0, 15, gone, TVI_LAST);
    // Taking detaches an item but does not destroy it, so its handle stays valid. A second take of
    // the same item fails.
    ASSERT_TRUE(tree->takeItem(alpha));
    ASSERT_TRUE(tree->takeItem(gone));
    EXPECT_FALSE(tree->takeItem(alpha));
    // Walks from a taken item meet no item of the tree.
    EXPECT_EQ(tree->getNextSiblingItem(alpha), 0u);
    EXPECT_EQ(tree->getPrevSiblingItem(gone), 0u);
    EXPECT_EQ(tree->getParentItem(camera), alpha);
    EXPECT_EQ(tree->getRootItem(), bravo);
    EXPECT_EQ(tree->getNextSiblingItem(bravo), 0u);
    // Five items went in; "alpha" and "gone" each took a child along, so only "bravo" still
    // counts.
    EXPECT_EQ(tree->getCount(), 1);
    // A taken item can still be changed, and the new text must be there once it returns.
    tree->setItemText(alpha, L"alpha again");
    // A taken item that is not wanted back is ended here along with its child; its handle is not
    // used again.
    tree->destroyTakenItem(gone);
    {
        CTreeCtrl::ItemBatch batch(*tree);
        batch.insertItem(L"new", 0, 0, 16, TVI_ROOT, TVI_LAST);
        // Put in after "new", so the top level ends as bravo, new, alpha, with the camera still
        // beneath alpha: four items in all.
        batch.putItem(alpha);
        EXPECT_EQ(tree->getCount(), 1);
    }
    EXPECT_EQ(tree->getNextSiblingItem(tree->getNextSiblingItem(bravo)), alpha);
    EXPECT_EQ(tree->getItemText(alpha), L"alpha again");
    EXPECT_EQ(tree->getItemData(alpha), 11u);
    EXPECT_EQ(tree->getChildItem(alpha), camera);
    int image = 0, selected = 0;
    ASSERT_TRUE(tree->getItemImage(camera, image, selected));
    EXPECT_EQ(image, 3);
    EXPECT_EQ(tree->getCount(), 4);
    // Taken and never put back: it goes with the tree.
    EXPECT_TRUE(tree->takeItem(bravo));
}

// Clearing the tree while a batch runs leaves the batch's items, and those it puts back, to go in after.
TEST_F(ListViewTest, ABatchsItemsOutliveAClearOfTheTreeMadeWhileItRuns) {
    // Taken out before the batch begins, so the clears below do not reach it and the batch can put
    // it back.
    const HTREEITEM kept = tree->insertItem(L"kept", 0, 0, 21, TVI_ROOT, TVI_LAST);
    tree->insertItem(L"gone", TVI_ROOT, TVI_LAST);
    ASSERT_TRUE(tree->takeItem(kept));
    {
        CTreeCtrl::ItemBatch batch(*tree);
        const HTREEITEM site = batch.insertItem(L"site", 0, 0, 22, TVI_ROOT, TVI_LAST);
        batch.insertItem(L"camera", 0, 0, 23, site, TVI_LAST);
        batch.putItem(kept);
        tree->deleteAllItems();
        // Not in the tree yet: deleting it is nothing.
        EXPECT_TRUE(tree->deleteItem(site));
        // New items come and go while the batch's own are waiting. None of the 64 may remain and
        // none of the waiting ones may be lost, so exactly site, camera and kept are counted
        // afterwards.
        for (int i = 0; i < 64; ++i) {
            tree->insertItem(L"filler " + std::to_wstring(i));
        }
        tree->deleteAllItems();
    }
    ASSERT_EQ(tree->getCount(), 3);
    const HTREEITEM site = tree->getRootItem();
    EXPECT_EQ(tree->getItemText(site), L"site");
    EXPECT_EQ(tree->getItemData(tree->getChildItem(site)), 23u);
    EXPECT_EQ(tree->getNextSiblingItem(site), kept);
    EXPECT_EQ(tree->getItemText(kept), L"kept");
}

TEST_F(ListViewTest, IconItemsKeepThePlacesGivenThemAndHitTestFindsThemThere) {
    auto* icons = dynamic_cast<CListCtrl*>(dialog.getDlgItem(kIcons));
    ASSERT_NE(icons, nullptr);
    icons->insertItem(0, L"Front door");
    icons->insertItem(1, L"Garage");
    icons->insertItem(2, L"Yard");
    EXPECT_TRUE(icons->setItemPosition(1, CPoint(90, 40)));
    EXPECT_TRUE(icons->setItemPosition(2, CPoint(0, 40)));
    EXPECT_EQ(icons->getItemPosition(1), CPoint(90, 40));
    EXPECT_EQ(icons->getItemPosition(2), CPoint(0, 40));
    EXPECT_EQ(icons->hitTest(icons->getItemRect(1).centerPoint()), 1);
    // Both were placed at y 40, so their rectangles start at the same height.
    EXPECT_EQ(icons->getItemRect(1).top, icons->getItemRect(2).top);
    // A check box change leaves the places as they are.
    icons->setExtendedStyle(LVS_EX_CHECKBOXES);
    icons->setCheck(1, true);
    EXPECT_EQ(icons->getItemPosition(1), CPoint(90, 40));
    // Three rows end at index 2, so 3 is refused.
    EXPECT_FALSE(icons->setItemPosition(3, CPoint(0, 0)));
    report->insertColumn(0, L"Sensor", LVCFMT_LEFT, 100);
    report->insertItem(0, L"door");
    // Places belong to the icon list; in a report the row order decides, and the call answers
    // false.
    EXPECT_FALSE(report->setItemPosition(0, CPoint(5, 5)));
}
