/*
 * Tests the timeline bar's drawing, scrolling, zooming, dragging, double clicks and tool tip by
 * sending it mouse input and window messages. A Listener stands in for the bar's owner: it notes
 * what the bar asks and reports, and can choose a section or cancel. Positions are worked out from
 * the middle of the plot, which shows the current time, at 10 seconds a pixel in the starting
 * zoom. A second, parameterized fixture compares a bar that was moved along step by step with one
 * newly made for the same time.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "platform/ui/ScrollInfo.h"
#include "reelwick/TimelineBar.h"
#include "reelwick/TimelineTimeText.h"
#include "uikit/AppConstants.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
// Three clearly different colours stand for the bar's state images, so a sampled pixel tells which
// image was drawn there.
const QColor kGreen(40, 200, 60);
const QColor kPurple(150, 60, 200);
const QColor kAmber(250, 180, 20);

class Listener : public ITimelineBarListener {
public:
    void chooseSection(int32_t x, int32_t y, const std::vector<uint32_t>& sections, int32_t& choice) override {
        asked.push_back({x, y, sections});
        // Without an answer the choice stays as the bar passed it in; -1 cancels.
        if (answer) choice = *answer;
    }
    void timeSelected(const DateTime& time) override { selected.push_back(time); }
    void dateSelected(const Date&) override {}

    struct Asked {
        int32_t x, y;
        std::vector<uint32_t> sections;
    };
    std::vector<Asked> asked;
    std::vector<DateTime> selected;
    std::optional<int32_t> answer;
};

DateTime at(int hour, int minute, int second = 0) {
    return DateTime(2024, 3, 5, hour, minute, second, 0);
}

class TimelineBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        look.stateImages[0] = theme.image(1, 8, kGreen);
        look.stateImages[1] = theme.image(1, 8, kPurple);
        look.stateImages[2] = theme.image(1, 8, kAmber);
        bar.create(0, 0, 700, 160, &parent, 4096, look);
        // The plot is 660 pixels wide, so 330 pixels or 55 minutes lie on either side: 9:05 to
        // 10:55 is in view.
        bar.setCurrentTime(at(10, 0));
        // Camera 0 from 9:30 to 10:30 (section 1); camera 1 from 10:00 to 11:00 (section 2) over it.
        bar.addDayList(Date(2024, 3, 5), {{1, Interval(at(9, 30), at(10, 30)), BitMask32(0x1)},
                                          {2, Interval(at(10, 0), at(11, 0)), BitMask32(0x2)},
                                          {3, Interval(at(10, 15), at(10, 20)), BitMask32(0x1)}});
    }
    // The middle of the plot: the current time.
    int32_t middle() const { return 40 + (700 - 40) / 2; }
    // Moves the axis with the pointer: dragging to the left brings a later time to the middle. The
    // pump at the end delivers what the bar posted on release.
    void drag(int32_t from, int32_t to) {
        mousePress(bar, QPoint(from, 100));
        mouseMove(bar, QPoint(to, 100));
        mouseRelease(bar, QPoint(to, 100));
        pump();
    }

    Theme theme;
    LnfAttributes look;
    Parent parent{800, 200};
    Listener listener;
    // Declared last and so destroyed first, while the parent and the listener it points to still
    // exist.
    TimelineBar bar{&listener};
};
} // namespace

TEST_F(TimelineBarTest, DrawsRowsStripOverlapsAndTheCurrentTime) {
    bar.setCameraCount(4);
    const QImage shown = render(parent, "timeline_zoom2");
    // Ten pixels beside the middle keeps the sample clear of the red current-time line.
    EXPECT_TRUE(near(shown.pixelColor(middle() + 10, 45), kPurple)) << "the summary strip";
    const CRect row0 = bar.rowRect(0);
    const CRect row1 = bar.rowRect(1);
    // 9:40 is 120 pixels left of the middle at 10 seconds a pixel.
    EXPECT_TRUE(near(shown.pixelColor(middle() - 120, row0.top + row0.height() / 2), kGreen));
    // Camera 1 records from 10:00, so its row shows the plain background at 9:40.
    EXPECT_TRUE(near(shown.pixelColor(middle() - 120, row1.top + row1.height() / 2), QColor(0x25, 0x25, 0x25)));
    // Camera 0's 10:15 to 10:20 lies inside its 9:30 to 10:30: amber.
    EXPECT_TRUE(near(shown.pixelColor(middle() + 100, row0.top + row0.height() / 2), kAmber));
    EXPECT_TRUE(near(shown.pixelColor(middle(), 100), QColor(255, 0, 0))) << "the current-time line";
    EXPECT_TRUE(near(shown.pixelColor(5, 5), QColor(0x20, 0x20, 0x20))) << "the corner";

    // A bar starts at zoom 2 and a wheel notch of 120 is one step, so two notches reach 4. The
    // extra notch below shows that 4 is the highest.
    for (int zoom = 2; zoom < 4; ++zoom) sendMessage(bar.handle(), WM_MOUSEWHEEL, makeWParam(0, 120), 0);
    EXPECT_EQ(bar.zoom(), 4);
    render(parent, "timeline_zoom4");
    sendMessage(bar.handle(), WM_MOUSEWHEEL, makeWParam(0, 120), 0);
    EXPECT_EQ(bar.zoom(), 4);
    // Four notches back would reach 0; the other two show that it stops there.
    for (int i = 0; i < 6; ++i) sendMessage(bar.handle(), WM_MOUSEWHEEL, makeWParam(0, static_cast<uint16_t>(-120)), 0);
    EXPECT_EQ(bar.zoom(), 0);
    const QImage wide = render(parent, "timeline_zoom0");
    EXPECT_TRUE(near(wide.pixelColor(middle() - 20, row0.top + row0.height() / 2), kGreen));
}

TEST_F(TimelineBarTest, CameraCountsShowOrHideTheScrollBarAndScrollingKeepsInRange) {
    EXPECT_TRUE(bar.scrollBar().isWindowVisible());
    bar.setCameraCount(3);
    EXPECT_FALSE(bar.scrollBar().isWindowVisible());
    // With three cameras there is nothing to scroll, and -1 stands for that.
    EXPECT_EQ(bar.scrollMaximum(), -1);
    bar.setCameraCount(16);
    EXPECT_TRUE(bar.scrollBar().isWindowVisible());
    EXPECT_EQ(parent.childRect(bar.scrollBar()), CRect(684, 55, 700, 160));
    struct Step {
        uint16_t request;
        int16_t position;
        int32_t row;
    };
    // The steps build on one another, so their order matters. A page is 4 rows, and with 16
    // cameras the first row can be at most 12: a page down from 1 gives 5, a thumb at 13 is held
    // to 12, a page up from 7 gives 3. The end of scrolling changes nothing.
    for (const Step& s : {Step{SB_LINEUP, 0, 0}, Step{SB_LINEDOWN, 0, 1}, Step{SB_PAGEDOWN, 0, 5},
                          Step{SB_BOTTOM, 0, 12}, Step{SB_PAGEDOWN, 0, 12}, Step{SB_THUMBTRACK, 13, 12},
                          Step{SB_THUMBPOSITION, 7, 7}, Step{SB_ENDSCROLL, 0, 7}, Step{SB_PAGEUP, 0, 3},
                          Step{SB_TOP, 0, 0}}) {
        sendMessage(bar.handle(), WM_VSCROLL, makeWParam(s.request, static_cast<uint16_t>(s.position)), 0);
        EXPECT_EQ(bar.firstVisibleRow(), s.row) << "request " << s.request;
        // The position kept for the window's scroll bar must follow the row the bar draws from.
        EXPECT_EQ(getScrollPos(bar, SB_VERT), s.row);
    }
    sendMessage(bar.handle(), WM_VSCROLL, makeWParam(SB_BOTTOM, 0), 0);
    const QImage shown = render(parent, "timeline_scrolled");
    // White pixels in the 40-pixel label column show that labels are still drawn after scrolling
    // to the end.
    EXPECT_GT(countColor(shown, QRect(0, 58, 40, 100), QColor(255, 255, 255), 60), 0) << "CAM 13 to 16";
}

TEST_F(TimelineBarTest, DragsPickRecordedTimesOnly) {
    // Thirty pixels to the left moves the axis five minutes on: 10:05 is recorded by sections 1 and 2.
    drag(middle(), middle() - 30);
    EXPECT_EQ(bar.currentTime(), at(10, 5));
    ASSERT_EQ(listener.asked.size(), 1u);
    // After a drag the question is placed at the current-time line, not where the mouse was
    // released.
    EXPECT_EQ(listener.asked[0].x, middle());
    EXPECT_EQ(listener.asked[0].y, 41);
    EXPECT_EQ(listener.asked[0].sections, (std::vector<uint32_t>{1, 2}));
    // The listener gave no answer, which leaves the choice as it was, and the time counts as
    // picked.
    EXPECT_EQ(listener.selected, std::vector<DateTime>{at(10, 5)});

    // Onto 11:10, which nothing recorded: the bar stays there and calls nobody.
    drag(middle(), middle() - 390);
    // 390 pixels are 3900 seconds or 65 minutes, from 10:05 to 11:10; the last section ended at
    // 11:00.
    EXPECT_EQ(bar.currentTime(), at(11, 10));
    EXPECT_EQ(listener.asked.size(), 1u);

    // Back onto recorded time, the choice cancelled: the bar returns to where the drag began.
    listener.answer = -1;
    // 420 pixels to the right are 70 minutes back, to 10:00. That is recorded, so the listener is
    // asked a second time, but nothing is selected.
    drag(middle(), middle() + 420);
    EXPECT_EQ(bar.currentTime(), at(11, 10));
    EXPECT_EQ(listener.asked.size(), 2u);
    EXPECT_EQ(listener.selected.size(), 1u);
    EXPECT_FALSE(bar.isDragging());
}

TEST_F(TimelineBarTest, ATimeSetDuringADragDoesNotMoveTheBar) {
    mousePress(bar, QPoint(middle(), 100));
    // Pressing the button starts the drag, even before the mouse moves.
    ASSERT_TRUE(bar.isDragging());
    bar.setCurrentTime(at(14, 0));
    // A time set while the button is held is dropped, not kept for later: the test has to set
    // 14:00 again after the release.
    EXPECT_EQ(bar.currentTime(), at(10, 0));
    mouseRelease(bar, QPoint(middle(), 100));
    bar.setCurrentTime(at(14, 0));
    EXPECT_EQ(bar.currentTime(), at(14, 0));
}

TEST_F(TimelineBarTest, ADoubleClickOnRecordedTimeAsksAtThePointAndPicksIt) {
    // 9:40, 120 pixels left of the middle, recorded by section 1 alone.
    mouseDoubleClick(bar, QPoint(middle() - 120, 100));
    pump();
    ASSERT_FALSE(listener.asked.empty());
    // Unlike after a drag, the question is placed at the clicked point.
    EXPECT_EQ(listener.asked.back().x, middle() - 120);
    EXPECT_EQ(listener.asked.back().sections, std::vector<uint32_t>{1});
    EXPECT_EQ(bar.currentTime(), at(9, 40));
    EXPECT_EQ(listener.selected.back(), at(9, 40));
    const size_t asked = listener.asked.size();
    mouseDoubleClick(bar, QPoint(middle() - 300, 100));
    pump();
    EXPECT_EQ(listener.asked.size(), asked) << "9:10 is not recorded";
}

TEST_F(TimelineBarTest, TheToolTipShowsTheTimeUnderTheMouseAndHidesOnLeaving) {
    mouseMove(bar, QPoint(middle() - 60, 100));
    pump();
    ASSERT_TRUE(bar.toolTip().isWindowVisible());
    // Sixty pixels to the left are ten minutes before 10:00.
    EXPECT_EQ(bar.toolTip().getTime(), at(9, 50));
    EXPECT_EQ(bar.toolTip().text(), L"2024/03/05 09:50:00 AM");
    // The tool tip is 150 pixels wide and centred on the mouse, 75 on either side.
    EXPECT_EQ(bar.childRect(bar.toolTip()), CRect(middle() - 60 - 75, 25, middle() - 60 + 75, 40));
    const QImage shown = render(parent, "timeline_tooltip");
    // Five pixels inside the left edge and two below the top, the sample takes the tool tip's
    // background.
    EXPECT_TRUE(near(shown.pixelColor(middle() - 60 - 70, 27), QColor(0xFF, 0x80, 0x3C)));
    // The point lies in the parent but outside the 700 by 160 bar, so the bar sees the mouse
    // leave.
    mouseMove(parent, QPoint(750, 190));
    pump();
    EXPECT_FALSE(bar.toolTip().isWindowVisible());
}

namespace {
// A bar of its own over recordings with a shared time of three hours (camera 2) and one across midnight
// (camera 3), beside the fixture's.
struct DrawCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    int32_t width;
    int32_t zoom;
    // The time of the first picture; the test moves on from here.
    DateTime start;
    // Draws the first state image half transparent instead of solid.
    bool seeThrough;
};

class TimelineRepaintTest : public ::testing::TestWithParam<DrawCase> {
protected:
    void SetUp() override {
        registerClasses();
        // Half transparent, so that painting an area twice shows: a second layer changes the
        // colour, where a solid image would hide it.
        QImage see(1, 8, QImage::Format_ARGB32);
        see.fill(QColor(40, 200, 60, 128));
        look.stateImages[0] = GetParam().seeThrough ? theme.image(see) : theme.image(1, 8, kGreen);
        look.stateImages[1] = theme.image(1, 8, kPurple);
        look.stateImages[2] = theme.image(1, 8, kAmber);
    }
    // Both bars of a comparison are built here by the same steps, so a difference in their
    // pictures comes from what the moving bar drew earlier. The bar points to the fixture's parent
    // and listener and must not outlive them.
    std::unique_ptr<TimelineBar> makeBar(const DateTime& time) {
        auto bar = std::make_unique<TimelineBar>(&listener);
        bar->create(0, 0, GetParam().width, 160, &parent, 4096, look);
        bar->setCameraCount(4);
        // At most one of the two loops runs, as a bar starts at zoom 2: zoom 4 takes two notches
        // up, zoom 0 two down, zoom 2 none.
        for (int zoom = 2; zoom < GetParam().zoom; ++zoom) {
            sendMessage(bar->handle(), WM_MOUSEWHEEL, makeWParam(0, 120), 0);
        }
        for (int zoom = 2; zoom > GetParam().zoom; --zoom) {
            sendMessage(bar->handle(), WM_MOUSEWHEEL, makeWParam(0, static_cast<uint16_t>(-120)), 0);
        }
        // With mask 0x4, sections 1 and 2 share 8:30 to 11:30, the three hours of shared time;
        // 8:00 to 8:30 and 11:30 to 12:00 belong to section 1 alone.
        bar->addDayList(Date(2024, 3, 5), {{1, Interval(at(9, 30), at(10, 30)), BitMask32(0x1)},
                                           {2, Interval(at(10, 0), at(11, 0)), BitMask32(0x2)},
                                           {3, Interval(at(10, 15), at(10, 20)), BitMask32(0x1)},
                                           {1, Interval(at(8, 0), at(12, 0)), BitMask32(0x4)},
                                           {2, Interval(at(8, 30), at(11, 30)), BitMask32(0x4)},
                                           {1, Interval(at(23, 50), at(23, 59, 59)), BitMask32(0x8)}});
        const DateTime midnight(2024, 3, 6, 0, 0, 0, 0);
        // Days are added one by one, so the recording across midnight comes in two parts: up to
        // 23:59:59 above, and the ten minutes from 00:00 here.
        bar->addDayList(Date(2024, 3, 6), {{1, Interval(midnight, midnight.addSeconds(600)), BitMask32(0x8)}});
        bar->setCurrentTime(time);
        return bar;
    }
    // Draws straight into memory, without the window. The copy gives the picture its own pixels,
    // since the device context ends with this function.
    static QImage picture(TimelineBar& bar) {
        platform::gfx::MemoryDC dc(bar.getClientRect().width(), 160);
        bar.draw(dc);
        return dc.image().copy();
    }

    Theme theme;
    LnfAttributes look;
    Parent parent{800, 200};
    Listener listener;
};
} // namespace

TEST_P(TimelineRepaintTest, RepaintsAsTheTimeMovesDrawWhatANewBarDraws) {
    const std::unique_ptr<TimelineBar> moving = makeBar(GetParam().start);
    // One step of this many seconds shifts the picture by exactly one pixel.
    const int32_t seconds = TimelineScale::secondsPerPixel(GetParam().zoom);
    // Pixel by pixel as in a drag, then in long steps that leave what was drawn before behind.
    DateTime time = GetParam().start;
    for (int step = 0; step < 40; ++step) {
        // The first 30 steps go one pixel each, the last 10 go 150 pixels, which at 10 seconds a
        // pixel is 25 minutes.
        time = time.addSeconds(int64_t{seconds} * (step < 30 ? 1 : 150));
        moving->setCurrentTime(time);
        const QImage shown = picture(*moving);
        const std::unique_ptr<TimelineBar> fresh = makeBar(time);
        // Stops at the first difference, because the moving bar's later pictures build on the
        // earlier ones.
        ASSERT_EQ(shown, picture(*fresh)) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineRepaintTest,
    ::testing::Values(DrawCase{"SharedTimeAcrossTheView", 700, 4, at(11, 20), false},
                      DrawCase{"TenSecondsAPixel", 700, 2, at(9, 0), false},
                      DrawCase{"OddPlotWidth", 701, 2, at(9, 0), false},
                      DrawCase{"AcrossMidnight", 700, 0, at(20, 0), false},
                      DrawCase{"SeeThroughRows", 700, 4, at(10, 10), true}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

// Both text functions, and a bar's tool tip, follow the time format held in AppConstants: 0 gives
// 12 hours with AM or PM, 1 gives 24 hours. The ruler shows hours and minutes, the tool tip the
// date and seconds too.
TEST_F(TimelineBarTest, TheRulerAndTheToolTipReadTheTimeInTheSettingsFormat) {
    struct Case {
        int32_t format;
        const wchar_t* ruler;
        const wchar_t* toolTip;
        const char* picture;
    };
    for (const Case& c : {Case{0, L"01:50 PM", L"2024/03/05 01:59:51 PM", "timeline_12h"},
                          Case{1, L"13:50", L"2024/03/05 13:59:51", "timeline_24h"}}) {
        // Set before the bar is created, so that its labels are drawn in this format.
        AppConstants::getInstance()->setTimeFormatId(c.format);
        EXPECT_EQ(rulerTimeText(at(13, 50)), c.ruler);
        EXPECT_EQ(toolTipTimeText(at(13, 59, 51)), c.toolTip);
        // A bar of its own, since a bar draws its labels once.
        Parent host{800, 200};
        TimelineBar shown{&listener};
        shown.create(0, 0, 700, 160, &host, 4096, look);
        shown.setCurrentTime(at(14, 0));
        shown.addDayList(Date(2024, 3, 5), {{1, Interval(at(13, 0), at(14, 30)), BitMask32(0x1)}});
        // Moving the mouse brings the tool tip up; one pixel left of 14:00 is 13:59:50.
        mouseMove(shown, QPoint(middle() - 1, 100));
        pump();
        // Sets a second that falls between two pixels, which the mouse could not point at in this
        // zoom.
        shown.toolTip().setTime(at(13, 59, 51));
        EXPECT_EQ(shown.toolTip().text(), c.toolTip);
        render(host, std::string(c.picture) + "_zoom2");
        for (int zoom = 2; zoom < 4; ++zoom) sendMessage(shown.handle(), WM_MOUSEWHEEL, makeWParam(0, 120), 0);
        render(host, std::string(c.picture) + "_zoom4");
    }
    // The format is shared by the whole process; other tests here expect the 12-hour form, such as
    // "09:50:00 AM".
    AppConstants::getInstance()->setTimeFormatId(0);
}
