// The day's time table: merging, hit tests, zoom that keeps the cursor's column, scrolling and its pictures.
#include "fixtures/PanelFixture.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Window.h"
#include "zezoz2/panels/search/TimeTable.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
// Drives a TimeTable window inside a recording parent and checks how one day of recorded slices is
// merged, hit, zoomed, scrolled and drawn. Each test builds its table with make(), may feed it
// slices, then acts through window messages or direct calls. Results are read from the table's
// maps, origin and columns, or from the notification records the parent has collected. Cameras
// count from 0 in the code and from 1 in the texts, so mask bit 2 is row 2 and "camera 3". At
// width 480 level 0 gives 20 columns an hour and level 4 gives 5 seconds a column.
const Date kDay(2024, 3, 5);

DateTime at(int h, int m, int s) {
    return DateTime(kDay, Time(h, m, s, 0));
}

// Bit n of the mask puts the slice on camera n, counted from 0: 0x3 covers rows 0 and 1. The
// section number decides which slices may be joined and which may overlap.
TimeSlice slice(uint32_t section, DateTime from, DateTime to, uint32_t mask) {
    return TimeSlice(section, Interval(from, to), BitMask32(mask));
}

// Keeps a copy of every record the table sends.
class TableParent : public Parent {
public:
    TableParent() : Parent(700, 320) {}
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NOTIFY) {
            // Each WM_NOTIFY that arrives here is read as a TimeTableNotification, so a child that
            // notifies with another struct must not be put under this parent. Storing values lets
            // a test look at the records after the message has ended.
            records.push_back(*reinterpret_cast<const TimeTableNotification*>(lParam));
        }
        return Parent::windowProc(message, wParam, lParam);
    }
    std::vector<TimeTableNotification> records;
};

class TimeTableTest : public PanelTest {
protected:
    // The edition is set before the table is built. A second call destroys the earlier table, so a
    // reference from an earlier make() must not be used afterwards. The parent and its records
    // live on across calls.
    TimeTable& make(int32_t width = 480, const std::string& brand = "DIVEZ11", int32_t language = kEnglish) {
        useEdition(brand, language);
        _table = std::make_unique<TimeTable>();
        _table->create(0, 0, width, 268, &_owner, 4097, nullptr);
        _owner.showWindow(SW_SHOW);
        return *_table;
    }
    void wheel(int16_t delta) {
        // The delta travels in the high word. The cast keeps the bits of a negative value, so -120
        // goes out as 0xFF88 and reads back as -120 when taken as signed.
        sendMessage(_table->handle(), WM_MOUSEWHEEL, makeWParam(0, static_cast<uint16_t>(delta)), 0);
    }
    // The position matters to the thumb requests and stays 0 for the others. It counts columns
    // from 00:00 at the current zoom: at 5 seconds a column, position 1000 is 5000 seconds into
    // the day.
    void scroll(uint16_t request, uint16_t position = 0) {
        sendMessage(_table->handle(), WM_HSCROLL, makeWParam(request, position), 0);
    }
    // The band takes 21 pixels below the header and each camera row 13; the last 6 land inside the
    // row. Row 15 gives 21 + 195 + 6 = 222 below the header.
    int rowY(int row) const { return _table->headerHeight() + 21 + 13 * row + 6; }
    std::vector<Interval> spans(std::initializer_list<std::pair<DateTime, DateTime>> list) {
        std::vector<Interval> out;
        for (const auto& [from, to] : list) out.emplace_back(from, to);
        return out;
    }

    // Declared before the table, so it is destroyed after it: the child goes while its parent
    // still exists.
    TableParent _owner;
    std::unique_ptr<TimeTable> _table;
};
} // namespace

TEST_F(TimeTableTest, SlicesJoinAcrossGapsOfUpToOneSecondAndTheBandIsTheirUnion) {
    TimeTable& table = make();
    // Section 7 has slices that touch at 1:00:59, then a one-second gap before 1:02:00, then a
    // two-second gap before 1:03:01. Only the last gap splits it.
    table.setTimeSlices({slice(7, at(1, 0, 0), at(1, 0, 59), 0x1), slice(7, at(1, 0, 59), at(1, 1, 59), 0x1),
                         slice(7, at(1, 2, 0), at(1, 2, 59), 0x1), slice(7, at(1, 3, 1), at(1, 3, 59), 0x1),
                         slice(9, at(0, 30, 0), at(1, 0, 30), 0x2)});
    EXPECT_EQ(table.sections().at(7), spans({{at(1, 0, 0), at(1, 2, 59)}, {at(1, 3, 1), at(1, 3, 59)}}));
    EXPECT_EQ(table.rows().at(0), table.sections().at(7));
    EXPECT_EQ(table.rows().at(1), spans({{at(0, 30, 0), at(1, 0, 30)}}));
    // The band joins the slices that meet, not those a second apart.
    EXPECT_EQ(table.rows().at(TimeTable::kBand),
              spans({{at(0, 30, 0), at(1, 1, 59)}, {at(1, 2, 0), at(1, 2, 59)}, {at(1, 3, 1), at(1, 3, 59)}}));
    EXPECT_TRUE(table.overlaps().empty()) << "different cameras never overlap";
    // First and last follow the sections, not the clock. The first time is the start of section 7,
    // though section 9 starts at 0:30:00, and the last is the end of section 9, though section 7
    // runs to 1:03:59.
    EXPECT_EQ(table.firstRecordingTime(), Time(1, 0, 0, 0));
    EXPECT_EQ(table.lastRecordingTime(), Time(1, 0, 30, 0));
}

TEST_F(TimeTableTest, CraftedSlicesAreDroppedOrHeldToTheDay) {
    TimeTable& table = make();
    table.setTimeSlices({
        slice(1, DateTime(Date(), Time(2, 0, 0, 0)), DateTime(Date(), Time(3, 0, 0, 0)), 0x1), // no date
        slice(1, at(5, 0, 0), at(4, 0, 0), 0x1),                          // inverted
        slice(1, DateTime(kDay, Time()), at(4, 0, 0), 0x1),               // invalid time
        slice(1, DateTime(Date(2024, 2, 30), Time(1, 0, 0, 0)), at(2, 0, 0), 0x1), // no such day
        slice(0, at(23, 0, 0), DateTime(Date(2024, 3, 6), Time(1, 0, 0, 0)), 0xFFFF0004), // across midnight
        slice(0xFFFFFFFFu, at(10, 0, 0), at(10, 30, 0), 0x8),
    });
    // All four slices of section 1 are dropped, and a section left without slices gets no entry.
    // Sections 0 and 0xFFFFFFFF remain, so neither number may serve as a "none" marker.
    EXPECT_EQ(table.sections().size(), 2u);
    EXPECT_EQ(table.sections().at(0), spans({{at(23, 0, 0), at(23, 59, 59)}}));
    EXPECT_EQ(table.rows().count(0), 0u);
    EXPECT_EQ(table.rows().size(), 3u) << "band, camera 3 and camera 4; bits 16 to 31 draw nothing";
    EXPECT_TRUE(table.hasRecording(Time(23, 30, 0, 0), 2));
    EXPECT_TRUE(table.hasRecording(Time(23, 59, 59, 0), TimeTable::kBand));
    // Both ends of the queried interval count: section 0 begins exactly at 23:00:00 and is still
    // found. The answer is ordered by unsigned number, which puts 0xFFFFFFFF last.
    EXPECT_EQ(table.sectionsAt(Interval(at(10, 0, 0), at(23, 0, 0))), (std::vector<uint32_t>{0, 0xFFFFFFFFu}));
    EXPECT_EQ(table.lastRecordingTime(), Time(10, 30, 0, 0));
}

TEST_F(TimeTableTest, OverlapsAreWhereTwoSectionsCoverOneCamera) {
    TimeTable& table = make();
    table.setTimeSlices({slice(1, at(10, 0, 0), at(12, 0, 0), 0x1), slice(2, at(11, 0, 0), at(13, 0, 0), 0x3),
                         slice(3, at(11, 30, 0), at(11, 40, 0), 0x1), slice(1, at(14, 0, 0), at(15, 0, 0), 0x2)});
    // Overlaps are kept per added section and not merged: sections 1 and 2 share 11:00 to 12:00,
    // and section 3 adds 11:30 to 11:40 although that lies within the first.
    EXPECT_EQ(table.overlaps().at(0), spans({{at(11, 0, 0), at(12, 0, 0)}, {at(11, 30, 0), at(11, 40, 0)}}));
    // Camera index 1 has section 2 until 13:00 and section 1 from 14:00, so nothing is shared and
    // the map has no entry for it, not an empty one.
    EXPECT_EQ(table.overlaps().count(1), 0u);
    EXPECT_EQ(table.overlaps().at(TimeTable::kBand).size(), 2u);
    // An interval of zero length asks about one moment. The next query starts a second after
    // section 2 ends and stops a second before section 1 resumes, so it finds nothing.
    EXPECT_EQ(table.sectionsAt(Interval(at(11, 35, 0), at(11, 35, 0))), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(table.sectionsAt(Interval(at(13, 0, 1), at(13, 59, 59))), std::vector<uint32_t>{});
}

TEST_F(TimeTableTest, ClicksNotifyOnlyOnRecordedDataCells) {
    // A width whose day, drawn in whole columns an hour, ends a few columns short of the right edge.
    TimeTable& table = make(770);
    // Camera 16 and the band from 12:00 to 13:00.
    table.setTimeSlices({slice(4, at(12, 0, 0), at(13, 0, 0), 0x8000)});
    struct Case {
        int x, y;
        bool told;
        int camera;
    };
    const int h = table.headerHeight();
    const int recorded = table.xOfTime(Time(12, 30, 0, 0));
    const int before = table.xOfTime(Time(11, 30, 0, 0));
    // At width 770 an hour gets 32 whole columns, so the day ends at 768 and two columns at the
    // right belong to no time.
    const int dayEnd = 24 * table.pixelsPerHour();
    ASSERT_LT(dayEnd, 770);
    // In order: the header, the band (told as camera -1), the recorded row, the row above it, the
    // first pixel below row 15 (21 + 13 * 16 = 229), an unrecorded time, and a column past 24:00.
    for (const Case& c : {Case{recorded, h - 1, false, 0}, Case{recorded, h + 3, true, -1},
                          Case{recorded, rowY(15), true, 15}, Case{recorded, rowY(14), false, 0},
                          Case{recorded, h + 229, false, 0}, Case{before, rowY(15), false, 0},
                          Case{dayEnd + 1, h + 3, false, 0}}) {
        _owner.records.clear();
        mouseClick(table, QPoint(c.x, c.y));
        pump();
        ASSERT_EQ(_owner.records.size(), c.told ? 1u : 0u) << c.x << "," << c.y;
        if (c.told) {
            EXPECT_EQ(_owner.records[0].hdr.code, TimeTable::kClicked);
            EXPECT_EQ(_owner.records[0].action, TimeTable::kActionClick);
            EXPECT_EQ(_owner.records[0].camera, c.camera);
            EXPECT_EQ(_owner.records[0].time, table.timeAtX(recorded));
        }
    }
    EXPECT_TRUE(table.isOutsideData(dayEnd, h + 3)) << "right of 24:00";
    EXPECT_FALSE(table.isOutsideData(dayEnd - 1, h + 3));
}

TEST_F(TimeTableTest, FirstLastAndGoToSelectOnlyRecordedTimes) {
    TimeTable& table = make();
    // With no slices there is nothing to select, so these three calls must stay silent.
    table.selectFirstRecording();
    table.selectLastRecording();
    table.selectTime(Time(1, 0, 0, 0));
    EXPECT_TRUE(_owner.records.empty());
    table.setTimeSlices({slice(2, at(8, 0, 0), at(9, 0, 0), 0x1), slice(5, at(20, 0, 0), at(21, 0, 0), 0x1)});
    table.selectFirstRecording();
    table.selectLastRecording();
    table.selectTime(Time(8, 30, 0, 0));
    // Noon lies in the gap between 9:00 and 20:00, so this call adds no record and the count stays
    // at three.
    table.selectTime(Time(12, 0, 0, 0));
    ASSERT_EQ(_owner.records.size(), 3u);
    EXPECT_EQ(_owner.records[0].action, TimeTable::kActionFirstRecording);
    EXPECT_EQ(_owner.records[0].time, Time(8, 0, 0, 0));
    EXPECT_EQ(_owner.records[1].action, TimeTable::kActionLastRecording);
    EXPECT_EQ(_owner.records[1].time, Time(21, 0, 0, 0));
    EXPECT_EQ(_owner.records[2].action, TimeTable::kActionGoToTime);
    // A selection made without a click still carries a point: the middle of the 480 by 268 table.
    EXPECT_EQ(_owner.records[2].point, CPoint(240, 134));
    for (const auto& record : _owner.records) EXPECT_EQ(record.hdr.code, TimeTable::kSelected);
}

TEST_F(TimeTableTest, ZoomKeepsTheCursorsColumn) {
    TimeTable& table = make();
    EXPECT_FALSE(table.scrollBar()->isWindowEnabled()) << "the whole day fits at level 0";
    EXPECT_FALSE(table.zoomOutButton()->isWindowEnabled());
    table.cursor = Time(12, 0, 0, 0);
    const int column = table.xOfTime(table.cursor);
    EXPECT_EQ(column, 240);
    for (int level = 1; level <= 4; ++level) {
        table.setZoom(level);
        EXPECT_EQ(table.getZoomLevel(), level);
        EXPECT_EQ(table.xOfTime(table.cursor), column) << level;
    }
    EXPECT_FALSE(table.zoomInButton()->isWindowEnabled());
    // A level beyond the deepest one is ignored and leaves the zoom at 4.
    table.setZoom(5);
    EXPECT_EQ(table.getZoomLevel(), 4);
    // Zooming out near the day's start stops the origin at 00:00.
    scroll(SB_THUMBTRACK, 0);
    // 0:20 is 1200 seconds, column 240 at 5 seconds each. At level 3 it is only 120 columns from
    // midnight, so keeping it at 240 would need an origin before the day.
    table.cursor = Time(0, 20, 0, 0);
    EXPECT_EQ(table.xOfTime(table.cursor), 240);
    table.setZoom(3);
    EXPECT_EQ(table.getOrigin(), Time(0, 0, 0, 0));
    // Zooming out near its end keeps the day's end at the right edge.
    table.setZoom(4);
    scroll(SB_THUMBTRACK, 17280);
    table.cursor = Time(23, 59, 0, 0);
    const int before = table.xOfTime(table.cursor);
    ASSERT_GT(before, 0);
    ASSERT_LT(before, 480);
    table.setZoom(3);
    EXPECT_EQ(table.xOfTime(Time(23, 59, 59, 0)), 480);
    // A cursor out of view: the origin stays.
    table.setZoom(4);
    scroll(SB_THUMBTRACK, 1000);
    table.cursor = Time(1, 0, 0, 0);
    ASSERT_LT(table.xOfTime(table.cursor), 0);
    table.setZoom(3);
    // Position 1000 at 5 seconds a column was 5000 seconds. The origin is held as a time, not a
    // column number, so it survives the change of scale.
    EXPECT_EQ(table.getOrigin().secondsOfDay(), 5000);
    table.setZoom(0);
    EXPECT_EQ(table.getOrigin(), Time(0, 0, 0, 0));
}

TEST_F(TimeTableTest, TheWheelZoomsOnlyByOneNotchWithTheMouseInside) {
    TimeTable& table = make();
    wheel(120);
    EXPECT_EQ(table.getZoomLevel(), 0) << "the mouse is not over the table";
    mouseMove(table, QPoint(100, 100));
    // Only exactly 120 or -120 moves a level. Other deltas are neither rounded nor added up: 240
    // and 15 leave level 1, and the next 120 makes it 2.
    for (const auto& [delta, level] : {std::pair{120, 1}, std::pair{240, 1}, std::pair{15, 1}, std::pair{120, 2},
                                      std::pair{-120, 1}, std::pair{-240, 1}, std::pair{-15, 1}}) {
        wheel(static_cast<int16_t>(delta));
        EXPECT_EQ(table.getZoomLevel(), level) << delta;
    }
}

TEST_F(TimeTableTest, ScrollingStopsAtBothEnds) {
    TimeTable& table = make();
    scroll(SB_LINERIGHT);
    EXPECT_EQ(table.getOrigin(), Time(0, 0, 0, 0)) << "level 0 cannot scroll by one pixel";
    table.setZoom(4);
    scroll(SB_LINELEFT);
    EXPECT_EQ(table.getOrigin(), Time(0, 0, 0, 0));
    scroll(SB_LINERIGHT);
    // One line is ten columns, 50 seconds at this level; a page is the table's whole width, 480
    // columns.
    EXPECT_EQ(table.getOrigin(), Time(0, 0, 50, 0));
    scroll(SB_PAGERIGHT);
    EXPECT_EQ(table.getOrigin().secondsOfDay(), 50 + 480 * 5);
    scroll(SB_THUMBTRACK, 17280);
    const int32_t last = table.getOrigin().secondsOfDay() / 5;
    // The day has 86400 / 5 = 17280 columns. The furthest origin is 16801, which leaves one column
    // past the day in view.
    EXPECT_EQ(last, 17280 - 480 + 1);
    scroll(SB_LINERIGHT);
    EXPECT_EQ(table.getOrigin().secondsOfDay() / 5, last);
    scroll(SB_THUMBPOSITION, 100);
    EXPECT_EQ(table.getOrigin().secondsOfDay() / 5, last) << "only tracking moves";
    scroll(SB_PAGELEFT);
    // From column 3 a page left would reach -477, so the origin must stop at 0.
    scroll(SB_THUMBTRACK, 3);
    scroll(SB_PAGELEFT);
    EXPECT_EQ(table.getOrigin(), Time(0, 0, 0, 0));
    EXPECT_TRUE(table.scrollBar()->isWindowEnabled());
}

TEST_F(TimeTableTest, TheBirchEditionShowsTheDayAtTwoMinutesAPixel) {
    TimeTable& table = make(720, "BIRCH");
    EXPECT_EQ(table.pixelsPerHour(), 30);
    EXPECT_FALSE(table.scrollBar()->isWindowEnabled());
}

TEST_F(TimeTableTest, Pictures) {
    for (int32_t language : {kEnglish, kKorean}) {
        TimeTable& table = make(480, "DIVEZ11", language);
        table.setTimeSlices({slice(1, at(2, 0, 0), at(9, 0, 0), 0x7), slice(2, at(6, 0, 0), at(13, 0, 0), 0x3),
                             slice(3, at(11, 30, 0), at(12, 30, 0), 0x9), slice(1, at(15, 0, 0), at(23, 0, 0), 0x1)});
        // Noon is column 12 * 20 = 240 at level 0. Zooming to level 4 holds it there, so that view
        // begins 240 * 5 = 1200 seconds earlier, at 11:40.
        table.cursor = Time(12, 0, 0, 0);
        table.invalidate();
        const std::string suffix = language == kEnglish ? "en" : "ko";
        QImage zoom0 = png(table, "time_table_zoom0_" + suffix);
        const int h = table.headerHeight();
        // An overlap mark on camera 1 at 07:00 (column 140), the plain bar of camera 3 at 04:00.
        EXPECT_TRUE(near(zoom0.pixelColor(140, rowY(0)), QColor(220, 70, 60)));
        EXPECT_TRUE(near(zoom0.pixelColor(140, h + 10), QColor(220, 70, 60)));
        EXPECT_TRUE(near(zoom0.pixelColor(80, rowY(2)), QColor(70, 160, 90)));
        EXPECT_TRUE(near(zoom0.pixelColor(240, h + 10), QColor(0xE8, 0xA3, 0x3D))) << "the cursor";
        table.setZoom(4);
        QImage zoom4 = png(table, "time_table_zoom4_" + suffix);
        EXPECT_EQ(table.xOfTime(table.cursor), 240);
        EXPECT_TRUE(near(zoom4.pixelColor(240, h + 10), QColor(0xE8, 0xA3, 0x3D)));
        EXPECT_TRUE(near(zoom4.pixelColor(300, rowY(0)), QColor(220, 70, 60))) << "sections 2 and 3 at 11:45";
        EXPECT_TRUE(near(zoom4.pixelColor(100, rowY(3)), QColor(70, 160, 90))) << "camera 4 at 11:48";
    }
}

TEST_F(TimeTableTest, APictureDrawnAtAViewportOriginIsTheSamePictureMoved) {
    // As a parent draws its children: the table at (30, 40) of a larger picture.
    TimeTable& table = make();
    table.setTimeSlices({slice(1, at(2, 0, 0), at(9, 0, 0), 0x7), slice(2, at(6, 0, 0), at(13, 0, 0), 0x3)});
    table.cursor = Time(7, 0, 0, 0);
    for (int32_t zoom : {0, 4}) {
        table.setZoom(zoom);
        platform::gfx::MemoryDC alone(480, 268);
        table.paint(&alone);
        // 560 by 340 leaves room for the whole table at (30, 40), which ends at 510 by 308, so
        // nothing is clipped and the copies can be compared pixel for pixel.
        platform::gfx::MemoryDC within(560, 340);
        within.setViewportOrg(CPoint(30, 40));
        table.paint(&within);
        EXPECT_EQ(within.image().copy(30, 40, 480, 268), alone.image()) << "zoom " << zoom;
    }
}

TEST_F(TimeTableTest, TheDayFillsTheWidthAtEveryZoomAfterAResize) {
    for (const int32_t width : {480, 770, 1000}) {
        // Made at the panel's first width, then stretched as the panel is.
        TimeTable& table = make(480);
        // The scale must follow the new width: a table still using the 20 columns an hour of width
        // 480 would fill only 480 columns of 1000.
        table.moveWindow(CRect(0, 0, width, 268));
        const int h = table.headerHeight();
        // Columns of data from the left edge on.
        const auto dataColumns = [&] {
            int32_t end = 0;
            while (end < width && !table.isOutsideData(end, h + 3)) ++end;
            return end;
        };
        int32_t coarser = 0;
        for (int32_t level = 0; level < TimeTable::kLevels; ++level) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", level " << level);
            table.setZoom(level);
            const int32_t hour = table.pixelsPerHour();
            EXPECT_GE(hour, coarser) << "a deeper zoom never shows more of the day";
            coarser = hour;
            const bool dayFits = 24 * hour <= width;
            EXPECT_EQ(table.scrollBar()->isWindowEnabled(), !dayFits);
            // A day that fits leaves less than a column an hour free at the right.
            EXPECT_GT(dataColumns(), width - 24);
            EXPECT_EQ(table.xOfTime(Time(14, 0, 0, 0)), 14 * hour) << "the hours begin on columns";
            if (!dayFits) {
                scroll(SB_THUMBTRACK, static_cast<uint16_t>(24 * hour));
                // The scroll range ends one column past the day.
                EXPECT_GE(dataColumns(), width - 1) << "scrolled to the day's end";
                EXPECT_EQ(table.timeAtX(width - 1).getHour(), 23);
                scroll(SB_THUMBTRACK, 0);
            }
        }
    }
}

TEST_F(TimeTableTest, TheHeaderNamesTheHoursAndTheMinutesWhereTheZoomShowsThem) {
    struct Case {
        int32_t level;
        uint16_t position;
        std::vector<std::pair<int32_t, std::wstring>> first;
        size_t count;
    };
    const Case cases[] = {
        {0, 0, {{0, L"00"}, {32, L"01"}, {64, L"02"}}, 24},
        {1, 0, {{0, L"00"}, {60, L"01"}, {120, L"02"}}, 13},
        {2, 0, {{0, L"00:00"}, {60, L"00:30"}, {120, L"01:00"}}, 13},
        {3, 0, {{0, L"00:00"}, {60, L"00:10"}, {120, L"00:20"}}, 13},
        // From 14:02:30: the first label at 14:05.
        {4, 10110, {{30, L"14:05"}, {90, L"14:10"}, {150, L"14:15"}}, 13},
    };
    for (int32_t language : {kEnglish, kKorean}) {
        TimeTable& table = make(770, "DIVEZ11", language);
        EXPECT_EQ(table.childRect(*table.zoomInButton()).right, 770) << "the zoom buttons at the right end";
        table.setTimeSlices({slice(1, at(2, 0, 0), at(9, 0, 0), 0x7), slice(2, at(6, 0, 0), at(23, 59, 59), 0x3),
                             slice(3, at(13, 30, 0), at(14, 30, 0), 0x9)});
        table.cursor = Time(14, 10, 0, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "level " << c.level);
            table.setZoom(c.level);
            scroll(SB_THUMBTRACK, c.position);
            // Only labels whose columns are in view are returned. At level 4 position 10110 is
            // 50550 seconds, 14:02:30, so 14:05 is 150 seconds or 30 columns in, and steps of 60
            // columns fit 13 labels up to column 750.
            const std::vector<TimeTable::HeaderLabel> labels = table.headerLabels();
            ASSERT_EQ(labels.size(), c.count);
            for (size_t i = 0; i < c.first.size(); ++i) {
                EXPECT_EQ(labels[i].x, c.first[i].first) << i;
                EXPECT_EQ(labels[i].text, c.first[i].second) << i;
            }
            if (c.level == 0 || c.level == 4) {
                const std::string suffix = language == kEnglish ? "en" : "ko";
                png(table, "time_table_770_zoom" + std::to_string(c.level) + "_" + suffix);
            }
        }
    }
}
