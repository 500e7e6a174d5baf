#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basekit/Interval.h"
#include "basekit/Time.h"
#include "protocol/playback/PlaybackEntries.h"
#include "uikit/ImageButton.h"
#include "uikit/PaintableWnd.h"
#include "uikit/ScrollBar.h"

namespace platform::ui {
class CToolTipCtrl;
}

// What the time table tells its parent with WM_NOTIFY (kClicked for a click, kSelected for the others).
struct TimeTableNotification {
    platform::ui::NMHDR hdr;
    int32_t action = 0;
    Time time;
    // The camera row, -1 the band or none.
    int32_t camera = -1;
    CPoint point;
};

// The owner-drawn time line of one day: the hours, a band for all cameras and 16 camera rows with the
// recorded intervals as bars, a cursor at the selected time, zoom buttons and a scroll bar.
class TimeTable : public PaintableWnd {
public:
    static constexpr int32_t kClicked = 0x100;
    static constexpr int32_t kSelected = 0x101;
    static constexpr int32_t kActionClick = 512;
    static constexpr int32_t kActionGoToTime = 513;
    static constexpr int32_t kActionFirstRecording = 514;
    static constexpr int32_t kActionLastRecording = 515;
    static constexpr uint32_t kZoomInId = 288;
    static constexpr uint32_t kZoomOutId = 289;
    static constexpr uint32_t kScrollBarId = 4096;
    static constexpr int32_t kBand = -1;
    static constexpr int32_t kCameras = 16;
    static constexpr int32_t kLevels = 5;
    static constexpr int32_t kBandHeight = 21;
    static constexpr int32_t kRowHeight = 13;
    static constexpr int32_t kControlsY = 252;
    static constexpr int32_t kLabelHeight = 23;

    TimeTable();
    ~TimeTable() override;

    void paint(CDC* dc) override;
    virtual void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                        platform::ui::CToolTipCtrl* toolTip);

    // Rebuilds the rows and sections from the day's slices; slices that are invalid or inverted are
    // dropped, one running past the day ends at 23:59:59, cameras above 16 are not drawn.
    void setTimeSlices(const std::vector<TimeSlice>& slices);
    void clear();
    bool hasRecording(const Time& time, int32_t row) const;
    void selectTime(const Time& time);
    void selectFirstRecording();
    void selectLastRecording();
    Time firstRecordingTime() const;
    Time lastRecordingTime() const;
    // The sections with an interval that meets the probe, ascending.
    std::vector<uint32_t> sectionsAt(const Interval& probe) const;
    Interval pixelInterval(const Date& date, const Time& time) const;
    Time roundToPixel(const Time& time) const;
    Time timeAtX(int32_t x) const;
    int32_t xOfTime(const Time& time) const;
    void setZoom(int32_t level);
    bool dayFits() const;
    void updateScrollBar();
    bool isOutsideData(int32_t x, int32_t y) const;

    int32_t getZoomLevel() const { return _zoomLevel; }
    // Columns of an hour at the level: its seconds per pixel, or as many whole columns as let the day fill
    // the width when that is more, so that the day leaves no part of the table empty and every hour begins
    // on a column.
    int32_t pixelsPerHour() const { return pixelsPerHour(_zoomLevel); }
    int32_t pixelsPerHour(int32_t level) const;
    // The header's labels, by column: the hours ("14"), or the hours and minutes ("14:30") at the zooms
    // whose hours are wide enough for times between them.
    struct HeaderLabel {
        int32_t x;
        std::wstring text;
    };
    std::vector<HeaderLabel> headerLabels() const;
    Time getOrigin() const;
    int32_t headerHeight() const;
    const std::map<int32_t, std::vector<Interval>>& rows() const { return _rows; }
    const std::map<uint32_t, std::vector<Interval>>& sections() const { return _sections; }
    // Where two sections of a row cover the same time, by row (the band holds every camera's).
    const std::map<int32_t, std::vector<Interval>>& overlaps() const { return _overlaps; }
    ImageButton* zoomInButton() const { return _zoomIn.get(); }
    ImageButton* zoomOutButton() const { return _zoomOut.get(); }
    HorizontalScrollBar* scrollBar() const { return _scrollBar.get(); }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    Time cursor;
    int32_t selectedCamera = kBand;
    uint32_t selectedSection = 0;

private:
    void notify(int32_t code, int32_t action, const Time& time, int32_t camera, CPoint point);
    void onButtonDown(CPoint point);
    void onMouseMove(CPoint point);
    void onWheel(int32_t delta);
    void onScroll(uint16_t request, uint16_t position);
    void onSize(int32_t width);
    void placeControls();
    int32_t scrollBarWidth() const;
    // The columns of a whole day; the columns of a span of seconds (truncated toward zero), the seconds of a
    // number of columns (rounded down) and the first second of a column of the day.
    int32_t dayWidth() const;
    int32_t columnsOf(int32_t seconds) const;
    int32_t secondsOf(int32_t columns) const;
    int32_t columnStart(int32_t column) const;
    void setOriginSeconds(int32_t seconds);
    void paintBackground(CDC& dc, int32_t height);
    // The header with its labels, drawn once per change of the columns shown.
    const QImage& header();
    void paintGrid(CDC& dc, int32_t height);
    void paintRecordings(CDC& dc);
    // A bar as the table draws it: its theme picture from column x0 to column x1 at the row's y.
    struct Bar {
        int32_t image;
        int32_t y;
        int32_t x0;
        int32_t x1;
    };
    // The bars of the rows and then of their overlaps, worked out once per change of the data, the zoom,
    // the origin or the width.
    const std::vector<Bar>& bars();
    void addBars(const std::vector<Interval>& intervals, int32_t image, int32_t y);
    // The bar's picture as one column repeated across the table, kept by picture; null when the picture
    // is not one column repeated or not as high as the bar.
    const QImage& barPicture(const Bitmap& image, int32_t barHeight);
    void paintCursor(CDC& dc, int32_t height);
    void destroyControls();

    std::unique_ptr<ImageButton> _zoomIn;
    std::unique_ptr<ImageButton> _zoomOut;
    std::unique_ptr<HorizontalScrollBar> _scrollBar;
    int32_t _width = 0;
    platform::ui::CToolTipCtrl* _toolTip = nullptr;
    std::map<int32_t, std::vector<Interval>> _rows;
    std::map<uint32_t, std::vector<Interval>> _sections;
    std::map<int32_t, std::vector<Interval>> _overlaps;
    // What the columns shown depend on besides the data.
    struct ViewKey {
        int32_t originSeconds;
        int32_t pixelsPerHour;
        int32_t width;
        bool operator==(const ViewKey&) const = default;
    };
    std::vector<Bar> _bars;
    // What _bars were worked out for; none once the data change.
    std::optional<ViewKey> _barsKey;
    QImage _header;
    std::optional<ViewKey> _headerKey;
    std::vector<PaintableWnd*> _children;
    struct BarPicture {
        int32_t width = -1;
        bool fits = false;
        QImage picture;
    };
    std::map<qint64, BarPicture> _barPictures;
    int32_t _zoomLevel = 0;
    int32_t _levelZeroSeconds = 180;
    int32_t _originSeconds = 0;
    CPoint _lastPoint{-1, -1};
    bool _created = false;
    bool _mouseInside = false;
    bool _trackingLeave = false;
};

