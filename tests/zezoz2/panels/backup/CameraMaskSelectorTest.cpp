// The camera check list: "All" and its cameras, the notices to the parent, and the two columns.
#include <QWidget>

#include "fixtures/PanelFixture.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "zezoz2/panels/backup/CameraMaskSelector.h"

using namespace platform::ui;

namespace {
// Counts the selector's change notices.
class NoticeCounter : public PanelParent {
public:
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        // A change reaches the parent as a WM_MOUSEMOVE with wParam 0. A plain mouse move with no
        // button or key held looks the same, so a test should zero the counter right before the
        // step it measures. The message still goes on to the base class.
        if (message == WM_MOUSEMOVE && wParam == 0) {
            ++notices;
        }
        return PanelParent::windowProc(message, wParam, lParam);
    }
    int notices = 0;
};

BitMask<8> cameras(std::initializer_list<size_t> bits) {
    BitMask<8> mask;
    for (size_t bit : bits) mask.set(bit);
    return mask;
}

// The counter is the selectors' parent. As a fixture member it outlives every selector made inside
// a test body.
class CameraMaskSelectorTest : public PanelTest {
protected:
    void SetUp() override { useEdition("DIVEZ11"); }
    NoticeCounter _counter;
};
} // namespace

TEST_F(CameraMaskSelectorTest, AllChecksAndClearsEveryCameraNoticeByNotice) {
    struct Case {
        BitMask<8> initial;
        int item;
        bool check;
        BitMask<8> expected;
        int notices;
    };
    // "All" is item 0, so camera bit n sits at item n + 1: checking item 3 sets bit 2. Notices
    // count changes, not calls. Starting from bits 1 and 4, checking "All" changes six cameras and
    // then "All" itself, hence 7.
    const Case cases[] = {
        // Eight cameras, then "All" itself.
        {cameras({}), 0, true, cameras({0, 1, 2, 3, 4, 5, 6, 7}), 9},
        // Cameras already checked change nothing and send nothing.
        {cameras({1, 4}), 0, true, cameras({0, 1, 2, 3, 4, 5, 6, 7}), 7},
        {cameras({}), 3, true, cameras({2}), 1},
        {cameras({2, 5}), 3, false, cameras({5}), 1},
    };
    for (const Case& c : cases) {
        CameraMaskSelector selector(8, c.initial, &_counter);
        ASSERT_TRUE(selector.create());
        EXPECT_FALSE(selector.isWindowVisible());
        EXPECT_EQ(selector.list().getItemCount(), 9);
        EXPECT_EQ(selector.list().getItemText(0, 0), L"All");
        EXPECT_EQ(selector.list().getItemText(8, 0), L"CAM8");
        EXPECT_FALSE(selector.list().getCheck(0));
        // Item 2 is camera bit 1, which is set at the start in the second case alone.
        EXPECT_EQ(selector.list().getCheck(2), c.initial.test(1));
        // Zeroed after create, so whatever was sent while the list was filled stays out of the
        // count.
        _counter.notices = 0;
        selector.list().setCheck(c.item, c.check);
        EXPECT_EQ(selector.selection(), c.expected) << c.item;
        EXPECT_EQ(_counter.notices, c.notices) << c.item;
    }
}

TEST_F(CameraMaskSelectorTest, UncheckingAllClearsEveryCameraAndOneCameraLeavesAllChecked) {
    CameraMaskSelector selector(8, BitMask<8>(), &_counter);
    ASSERT_TRUE(selector.create());
    selector.list().setCheck(0, true);
    // Item 4 is camera bit 3. Clearing it leaves "All" checked, so the state of item 0 does not
    // tell whether every camera is chosen; only selection() does.
    selector.list().setCheck(4, false);
    EXPECT_TRUE(selector.list().getCheck(0));
    EXPECT_EQ(selector.selection(), cameras({0, 1, 2, 4, 5, 6, 7}));
    // "All" must still be checked here for this to be a change at all. It then clears the seven
    // cameras that remained.
    selector.list().setCheck(0, false);
    EXPECT_TRUE(selector.selection().isEmpty());
    for (int item = 1; item <= 8; ++item) EXPECT_FALSE(selector.list().getCheck(item)) << item;
    // Every camera by hand leaves "All" as it was.
    for (int item = 1; item <= 8; ++item) selector.list().setCheck(item, true);
    EXPECT_FALSE(selector.list().getCheck(0));
}

TEST_F(CameraMaskSelectorTest, FocusAndSelectionChangesNoticeNothing) {
    CameraMaskSelector selector(4, BitMask<8>(), &_counter);
    ASSERT_TRUE(selector.create());
    _counter.notices = 0;
    // A list control reports selection, focus and check changes as the same kind of item change,
    // so the selector has to tell them apart. Moving the highlight from item 2 to item 3 must
    // neither send a notice nor check a camera.
    selector.list().setItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    selector.list().setItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(_counter.notices, 0);
    EXPECT_TRUE(selector.selection().isEmpty());
}

TEST_F(CameraMaskSelectorTest, CamerasSitInTwoColumnsBesideEachOther) {
    CameraMaskSelector selector(16, BitMask<8>(), &_counter);
    ASSERT_TRUE(selector.create());
    selector.dropBelow(*_parent);
    const int half = selector.list().getClientRect().width() / 2;
    ASSERT_GT(half, 0);
    // With 16 cameras, items 0 to 8 fill the left column in rows of 16 pixels. Items 9 to 16 start
    // one row down, so camera 9 stands beside camera 1 and nothing stands beside "All".
    for (int item = 0; item <= 8; ++item) {
        EXPECT_EQ(selector.list().getItemPosition(item), CPoint(0, 16 * item)) << item;
    }
    for (int item = 9; item <= 16; ++item) {
        EXPECT_EQ(selector.list().getItemPosition(item), CPoint(half, 16 * (item - 8))) << item;
    }
    // The places hold once the list has been shown and checked.
    selector.list().setCheck(0, true);
    // Item 12 is in the right column at row 12 - 8 = 4, the same place as before the checks.
    EXPECT_EQ(selector.list().getItemPosition(12), CPoint(half, 16 * 4));
    png(selector, "camera_selector_16");
    // Neighbouring items do not overlap.
    const CRect all = selector.list().getItemRect(0);
    const CRect first = selector.list().getItemRect(1);
    // One pixel of overlap is tolerated, here and between the columns.
    EXPECT_LE(all.bottom, first.top + 1);
    EXPECT_LE(first.right, half + 1);

    // The smallest list: one camera still gets its "All" line, and that line stays at the origin.
    CameraMaskSelector one(1, BitMask<8>(), &_counter);
    ASSERT_TRUE(one.create());
    EXPECT_EQ(one.list().getItemPosition(0), CPoint(0, 0));
    EXPECT_EQ(one.list().getItemCount(), 2);
}
