/*
 * Checks that setWindowPos restacks sibling windows and moves, sizes or hides a child as its flags
 * allow. One parent and its three children serve all the steps, so each expectation builds on the
 * stacking and rectangles left by the steps before it.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "QtApp.h"
#include "platform/ui/WindowPos.h"

using namespace platform::ui;

TEST(WindowPosTest, MovesSizesAndRestacksSiblings) {
    qtApp();
    CWnd parent;
    ASSERT_TRUE(parent.create(L"", L"", WS_POPUP, CRect(0, 0, 300, 300), nullptr, 0));
    CWnd first, second, third;
    ASSERT_TRUE(first.create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 1));
    ASSERT_TRUE(second.create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 2));
    ASSERT_TRUE(third.create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 3));
    // Created later is higher in the Z order.
    EXPECT_EQ(zOrderOfSiblings(first), (std::vector<CWnd*>{&third, &second, &first}));

    // Given a sibling's handle, the call puts the window directly below that sibling, so third
    // drops from the top to just under first.
    ASSERT_TRUE(setWindowPos(third, first.handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(zOrderOfSiblings(first), (std::vector<CWnd*>{&second, &first, &third}));
    setWindowPos(third, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(zOrderOfSiblings(first).front(), &third);
    setWindowPos(third, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(zOrderOfSiblings(first).back(), &third);

    ASSERT_TRUE(setWindowPos(second, HWND_TOP, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(parent.childRect(second), CRect(40, 50, 50, 60));
    // SWP_NOMOVE makes the two zeros count for nothing: the corner stays at (40, 50), and the new
    // size gives 40 + 120 = 160 and 50 + 30 = 80.
    ASSERT_TRUE(setWindowPos(second, HWND_TOP, 0, 0, 120, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW));
    EXPECT_EQ(parent.childRect(second), CRect(40, 50, 160, 80));
    EXPECT_FALSE(second.widget()->isVisibleTo(parent.widget()));

    CWnd none;
    EXPECT_FALSE(setWindowPos(none, HWND_TOP, 0, 0, 0, 0, 0));
}
