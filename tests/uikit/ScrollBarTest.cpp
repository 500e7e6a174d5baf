/*
 * Checks a scroll bar that draws itself from images and takes its range, page and position from an
 * owner window. ownerState writes that state, the bar turns it into a thumb rectangle, and mouse
 * input on the bar goes back to the owner as scroll messages, which Parent records. With
 * followScrolls set the owner also moves its position, so a test can follow the whole round trip.
 * Bars are 200 pixels long with 15 pixel arrows, unless resized, which leaves a track of 170 for
 * the sums below.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "platform/ui/ScrollInfo.h"
#include "uikit/ScrollBar.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
// The colours are far enough apart that one sampled pixel tells which state image was drawn.
const QColor kTrack(30, 30, 30);
const QColor kThumb(200, 200, 200);
const QColor kThumbHover(250, 250, 0);
const QColor kThumbDragged(0, 250, 250);
const QColor kThumbDisabled(100, 0, 0);

LnfAttributes barAttributes(Theme& theme, bool vertical, bool thumbStates) {
    LnfAttributes attributes;
    // Key 0 is the track, 1 to 8 belong to the arrows and 9 to 12 to the thumb. Arrow images
    // differ only in blue, 40 + 20 * key, so key 1 gives 60. Without thumbStates only key 9 is set
    // and the other thumb states have to fall back to it.
    attributes.stateImages[0] = vertical ? theme.image(15, 40, kTrack) : theme.image(40, 15, kTrack);
    for (int32_t key = 1; key <= 8; ++key) {
        attributes.stateImages[key] = theme.image(15, 15, QColor(0, 0, 40 + key * 20));
    }
    attributes.stateImages[9] = theme.image(15, 15, kThumb);
    if (thumbStates) {
        attributes.stateImages[10] = theme.image(15, 15, kThumbHover);
        attributes.stateImages[11] = theme.image(15, 15, kThumbDragged);
        attributes.stateImages[12] = theme.image(15, 15, kThumbDisabled);
    }
    return attributes;
}

// Sets the state on the owner and not on the bar. A bar that already exists has to be told with
// updateThumb.
void ownerState(CWnd& owner, int bar, int32_t maximum, uint32_t page, int32_t position) {
    SCROLLINFO info;
    info.nMin = 0;
    info.nMax = maximum;
    info.nPage = page;
    info.nPos = position;
    setScrollInfo(owner, bar, info);
}

class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        // Makes the owner apply the scrolls it receives; without it the position would stay put
        // and the checks on the moved thumb would fail.
        parent.followScrolls = true;
    }
    Theme theme;
    Parent parent;
};
} // namespace

TEST_F(ScrollBarTest, VerticalThumbFollowsTheOwner) {
    struct Case {
        int32_t maximum;
        uint32_t page;
        int32_t position;
        CRect thumb;
        bool arrowsEnabled;
    };
    // The thumb is 170 * 10 / 100 = 17 pixels long for a range of 0 to 99 and a page of 10. At
    // position 90 it starts at 15 + 170 * 90 / 99 = 169, rounded down. In the last two cases the
    // page covers the whole range, so the arrows are disabled as well.
    const Case cases[] = {
        {99, 10, 0, CRect(0, 15, 15, 32), true},  {99, 10, 90, CRect(0, 169, 15, 186), true},
        {9999, 1, 0, CRect(0, 15, 15, 25), true}, // a small page gives the shortest thumb
        {9, 10, 0, CRect(0, 15, 15, 185), false}, // nothing to scroll: the thumb fills the track
        {0, 0, 0, CRect(0, 15, 15, 185), false},
    };
    for (const Case& c : cases) {
        ownerState(parent, SB_VERT, c.maximum, c.page, c.position);
        VerticalScrollBar bar;
        bar.createBar(0, 0, 200, &parent, 4096, barAttributes(theme, true, true));
        EXPECT_EQ(bar.getThumbRect(), c.thumb) << c.maximum << "/" << c.page << "/" << c.position;
        EXPECT_EQ(bar.getFirstArrow()->isWindowEnabled(), c.arrowsEnabled);
        EXPECT_EQ(bar.getSecondArrow()->isWindowEnabled(), c.arrowsEnabled);
        EXPECT_EQ(bar.childRect(*bar.getSecondArrow()), CRect(0, 185, 15, 200));
    }
}

TEST_F(ScrollBarTest, HorizontalThumbIsShorterThanTheTrackAndRoundsUp) {
    struct Case {
        int32_t maximum;
        uint32_t page;
        int32_t position;
        CRect thumb;
    };
    // In the second case the thumb starts at 15 + 2 = 17. In the third, one step of ten is 170 /
    // 10 = 17 pixels, so it starts at 32, and its length of 169 ends it at 201.
    const Case cases[] = {
        {99, 10, 0, CRect(15, 0, 32, 15)},
        {99, 10, 1, CRect(17, 0, 34, 15)},  // 170 / 99 = 1.7, rounded up
        {10, 10, 1, CRect(32, 0, 201, 15)}, // a page as long as the range: track - 1
        {9, 10, 0, CRect(15, 0, 185, 15)},
    };
    for (const Case& c : cases) {
        ownerState(parent, SB_HORZ, c.maximum, c.page, c.position);
        HorizontalScrollBar bar;
        bar.createBar(0, 100, 200, &parent, 4097, barAttributes(theme, false, true));
        EXPECT_EQ(bar.getThumbRect(), c.thumb) << c.maximum << "/" << c.page << "/" << c.position;
        EXPECT_EQ(bar.childRect(*bar.getSecondArrow()), CRect(185, 0, 200, 15));
    }
}

TEST_F(ScrollBarTest, TrackClicksPageOnceAndOnlyWhenScrollable) {
    ownerState(parent, SB_VERT, 99, 10, 40);
    VerticalScrollBar bar;
    bar.createBar(0, 0, 200, &parent, 4096, barAttributes(theme, true, true));
    const CRect thumb = bar.getThumbRect();
    // At position 40 the thumb covers 83 to 100, so the clicks fall at 78 and 105. The first pages
    // to 30 and moves the thumb up; 105 is still below it, so the second pages back to 40.
    mouseClick(bar, QPoint(5, thumb.top - 5));
    mouseClick(bar, QPoint(5, thumb.bottom + 5));
    auto scrolls = parent.scrolls();
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].code, SB_PAGEUP);
    EXPECT_EQ(scrolls[1].code, SB_PAGEDOWN);
    EXPECT_EQ(bar.getThumbRect(), thumb) << "up one page and down one page";

    parent.clear();
    ownerState(parent, SB_VERT, 5, 10, 0);
    // The owner's state changed after the bar was made, so the bar has to read it again before the
    // click.
    bar.updateThumb(true);
    // y 170 is inside the track, between 15 and 185, so the silence comes from there being nothing
    // to scroll and not from missing the bar.
    mouseClick(bar, QPoint(5, 190 - 20));
    EXPECT_TRUE(parent.scrolls().empty());
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksProportionallyAndStopsAtTheTop) {
    ownerState(parent, SB_VERT, 99, 10, 0);
    VerticalScrollBar bar;
    bar.createBar(0, 0, 200, &parent, 4096, barAttributes(theme, true, true));
    // The thumb covers 15 to 32, so the press takes hold of it five pixels below its top.
    mousePress(bar, QPoint(5, 20));
    EXPECT_TRUE(bar.isDragging());
    // Free travel 200 - (15 + 17 + 15) = 153 pixels for a limit of 90.
    mouseMove(bar, QPoint(5, 20 + 51));
    auto scrolls = parent.scrolls();
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].code, SB_THUMBTRACK);
    // 51 of 153 pixels is a third of the travel, and a third of 90 is 30.
    EXPECT_EQ(hiWord(scrolls[0].wParam), 30);
    EXPECT_EQ(getScrollPos(parent, SB_VERT), 30);
    // Above the track: position 0 once, then nothing while the owner stays at 0.
    mouseMove(bar, QPoint(5, 0));
    // The mouse is now outside the bar, yet the drag goes on; the position is still 0, so no
    // message is added.
    mouseMove(bar, QPoint(5, -10));
    scrolls = parent.scrolls();
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(hiWord(scrolls[1].wParam), 0);
    mouseRelease(bar, QPoint(5, -10));
    EXPECT_FALSE(bar.isDragging());
    EXPECT_EQ(parent.scrolls().size(), 2u) << "the end of a drag sends nothing";
}

TEST_F(ScrollBarTest, ArrowsStepOnceAPeriodWhileHeld) {
    ownerState(parent, SB_VERT, 99, 10, 50);
    VerticalScrollBar bar;
    bar.createBar(0, 0, 200, &parent, 4096, barAttributes(theme, true, true));
    ImageButton& down = *bar.getSecondArrow();
    // The pointer is brought over the arrow before the press, as a real mouse would be.
    mouseMove(down, QPoint(4, 4));
    mousePress(down, QPoint(5, 5));
    for (int tick = 0; tick < 3; ++tick) {
        // The repeat timer's message is sent by hand, so the number of periods is exact and does
        // not depend on the clock.
        sendMessage(down.handle(), WM_TIMER, PushButtonBase::kRepeatTimer, 0);
    }
    mouseRelease(down, QPoint(5, 5));
    pump();
    auto scrolls = parent.scrolls();
    ASSERT_EQ(scrolls.size(), 3u) << "three periods held, none on release";
    EXPECT_EQ(scrolls[0].code, SB_LINEDOWN);
    // Three steps down from 50.
    EXPECT_EQ(getScrollPos(parent, SB_VERT), 53);

    parent.clear();
    mouseClick(*bar.getFirstArrow(), QPoint(5, 5));
    pump();
    scrolls = parent.scrolls();
    ASSERT_EQ(scrolls.size(), 1u) << "a short click steps once";
    EXPECT_EQ(scrolls[0].code, SB_LINEUP);
    // The click up goes from 53 to 52, and integer division puts the thumb's top at 15 + 89 = 104.
    EXPECT_EQ(bar.getThumbRect().top, 15 + 170 * 52 / 99);
}

TEST_F(ScrollBarTest, HeldArrowRepeatsOnItsTimer) {
    ownerState(parent, SB_HORZ, 999, 10, 0);
    HorizontalScrollBar bar;
    bar.createBar(0, 0, 200, &parent, 4097, barAttributes(theme, false, true));
    ImageButton& right = *bar.getSecondArrow();
    mouseMove(right, QPoint(4, 4));
    mousePress(right, QPoint(5, 5));
    // Here the real timer has to fire. Events are handled in short slices until three scrolls have
    // arrived, with about two seconds as the limit.
    for (int waited = 0; waited < 2000 && parent.scrolls().size() < 3; waited += 10) {
        pump(10);
    }
    mouseRelease(right, QPoint(5, 5));
    pump();
    const auto scrolls = parent.scrolls();
    // At least three and not exactly three, since another period may pass before the release is
    // handled.
    ASSERT_GE(scrolls.size(), 3u);
    EXPECT_EQ(scrolls[0].message, WM_HSCROLL);
    EXPECT_EQ(scrolls[0].code, SB_LINERIGHT);
}

TEST_F(ScrollBarTest, ThumbImageByState) {
    struct Case {
        bool thumbStates;
        QColor hover;
        QColor dragged;
        QColor disabled;
    };
    for (const Case c :
         {Case{true, kThumbHover, kThumbDragged, kThumbDisabled}, Case{false, kThumb, kThumb, kThumb}}) {
        ownerState(parent, SB_VERT, 99, 10, 0);
        VerticalScrollBar bar;
        bar.createBar(0, 0, 200, &parent, 4096, barAttributes(theme, true, c.thumbStates));
        const std::string suffix = c.thumbStates ? "" : "_only_thumb";
        QImage image = render(bar, "scroll_bar_normal" + suffix);
        // The thumb covers y 15 to 32 at position 0, so y 20 samples the thumb, 100 the bare track
        // and 5 the first arrow.
        EXPECT_TRUE(near(image.pixelColor(7, 20), kThumb));
        EXPECT_TRUE(near(image.pixelColor(7, 100), kTrack));
        EXPECT_TRUE(near(image.pixelColor(7, 5), QColor(0, 0, 60))) << "first arrow painted into the bar";
        mouseMove(bar, QPoint(7, 20));
        EXPECT_TRUE(bar.isHover());
        EXPECT_TRUE(near(render(bar, "scroll_bar_hover" + suffix).pixelColor(7, 20), c.hover));
        mousePress(bar, QPoint(7, 20));
        EXPECT_TRUE(near(render(bar, "scroll_bar_dragged" + suffix).pixelColor(7, 20), c.dragged));
        mouseRelease(bar, QPoint(7, 20));
        bar.enableWindow(false);
        EXPECT_TRUE(near(render(bar, "scroll_bar_disabled" + suffix).pixelColor(7, 20), c.disabled));
        // Takes the pointer off the bar's area, so that the next case's bar does not start out
        // hovered.
        mouseMove(parent, QPoint(300, 250));
    }
}

TEST_F(ScrollBarTest, ResizingPlacesTheArrowsAndTheThumbAgain) {
    ownerState(parent, SB_VERT, 99, 10, 0);
    VerticalScrollBar bar;
    bar.createBar(0, 0, 200, &parent, 4096, barAttributes(theme, true, true));
    bar.moveWindow(CRect(0, 0, 15, 115));
    EXPECT_EQ(bar.childRect(*bar.getSecondArrow()), CRect(0, 100, 15, 115));
    // The track is now 115 - 30 = 85 pixels. 85 * 10 / 100 would be 8, so the shortest length of
    // 10 applies.
    EXPECT_EQ(bar.getThumbRect(), CRect(0, 15, 15, 25));
    bar.destroyWindow();
    // The arrows go with the bar's window, so a pointer taken from these getters must not be kept
    // past it.
    EXPECT_EQ(bar.getFirstArrow(), nullptr);
    EXPECT_EQ(bar.getSecondArrow(), nullptr);
}
