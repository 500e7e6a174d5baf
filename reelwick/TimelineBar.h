#pragma once

#include <QBrush>
#include <QImage>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "reelwick/ITimelineBarListener.h"
#include "reelwick/TimelineDays.h"
#include "reelwick/TimelineScale.h"
#include "reelwick/TimelineToolTip.h"
#include "uikit/PaintableWnd.h"
#include "uikit/ScrollBar.h"

// The timeline of the recorded intervals: a ruler of times around the current time (the red line in the
// middle), a summary strip of every camera's recorded time and four camera rows, scrolled through the
// cameras. The user drags the axis, zooms with the wheel and picks a time by a drag or a double click;
// the listener chooses among overlapping sections and is told the picked time. Images 0, 1 and 2 of the
// look fill the camera rows, the summary strip and the overlaps.
class TimelineBar : public PaintableWnd {
public:
    static constexpr uint32_t kToolTipId = 4096;
    static constexpr uint32_t kScrollBarId = 4097;
    static constexpr int32_t kLabelWidth = 40;
    static constexpr int32_t kRulerHeight = 40;
    static constexpr int32_t kStripHeight = 15;
    static constexpr int32_t kRowsTop = 55;
    static constexpr int32_t kVisibleRows = 4;
    static constexpr int32_t kScrollBarWidth = 16;

    // A band's picture repeated sideways (as a brush and as a picture of the plot's width), and whether
    // it hides what lies under it.
    struct BandBrush {
        QBrush brush;
        QImage picture;
        bool opaque = false;
    };

    explicit TimelineBar(ITimelineBarListener* listener);
    ~TimelineBar() override;

    void paint(CDC* dc) override;
    virtual void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                        const LnfAttributes& look);

    void setCameraCount(int32_t count);
    // Ignored while the user drags.
    void setCurrentTime(const DateTime& time);
    const DateTime& currentTime() const { return _scale.currentTime(); }
    void addDayList(const Date& date, const DayList& list) {
        _days.addDayList(date, list);
        ++_dataVersion;
    }
    bool isRecorded(const DateTime& time) { return _days.isRecorded(time); }
    // An invalid date stands for the current time's.
    DateTime firstRecordedTime(const Date& date) const;
    DateTime lastRecordedTime(const Date& date) const;
    std::vector<uint32_t> sectionsAt(const Interval& interval) const { return _days.sectionsAt(interval); }
    void clearData() {
        _days.clear();
        ++_dataVersion;
    }
    uint32_t lowestSection() const { return _days.lowestSection(); }
    uint32_t highestSection() const { return _days.highestSection(); }

    int32_t zoom() const { return _scale.zoom(); }
    int32_t cameraCount() const { return _cameraCount; }
    int32_t firstVisibleRow() const { return _firstRow; }
    int32_t scrollMaximum() const { return _scrollMaximum; }
    bool isDragging() const { return _dragging; }
    const TimelineScale& scale() const { return _scale; }
    TimelineToolTip& toolTip() { return _toolTip; }
    VerticalScrollBar& scrollBar() { return _scrollBar; }
    // The areas of the current size.
    CRect plotArea() const;
    CRect rulerArea() const;
    CRect stripArea() const;
    CRect rowsArea() const;
    CRect rowRect(int32_t row) const;
    // Where the mouse picks times: the summary strip and the camera rows.
    CRect dataArea() const;
    // The scroll bar's place: the right edge of the camera rows.
    CRect scrollBarRect() const;
    // The drawing of the whole bar (no children) into the context.
    void draw(CDC& dc);

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void layout();
    void setScrollRange();
    void invalidateData();
    void invalidateRows();
    int32_t middleX() const;
    // A label's drawn pixels and where they lie in its box.
    struct Label {
        QImage image;
        QPoint offset;
    };
    // The seconds (as absoluteSeconds) from and to which intervals of a row share time.
    using LongOverlaps = std::vector<std::pair<int64_t, int64_t>>;
    // What a ribbon's picture depends on: the axis' steps, the size, the rows and the data.
    struct RibbonKey {
        int32_t zoom = -1;
        int64_t phase = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t firstRow = 0;
        uint64_t dataVersion = 0;
        bool operator==(const RibbonKey&) const = default;
    };
    // The ruler and the intervals three plots wide, over the frame's inner column, for one axis; and
    // its shared times long enough to run past a view's both edges.
    struct Ribbon {
        RibbonKey key;
        TimelineScale scale;
        QImage image;
        LongOverlaps longOverlaps;
    };

    // The fills, frames, camera labels and the ruler's frame: what moves with neither the time nor the
    // data, drawn again only when the size or the first row changes.
    const QImage& frame();
    void drawFrame(CDC& dc);
    // The pieces drawn over and over at other places: the corner over the ruler's left end and the
    // ticks' lines; and the band brushes of the rows' heights.
    void prepareStamps();
    RibbonKey ribbonKey() const;
    // Where the view starts in the ribbon, the ribbon drawn anew when needed; none when the bar is drawn
    // straight.
    std::optional<int32_t> ribbonOffset();
    void drawRibbon(const RibbonKey& key);
    void drawLabels(CDC& dc);
    // The text centred in the box, in the font and colour.
    void drawLabel(CDC& dc, const std::wstring& text, const Font& font, ARGB color, const CRect& box);
    // The ruler's ticks and labels of the axis, only those that reach the area, clipped to it.
    void drawRuler(CDC& dc, const TimelineScale& scale, const CRect& area);
    // The rows' intervals of the axis in the columns from and to; the shared times are noted when asked
    // for.
    void drawIntervals(CDC& dc, const TimelineScale& scale, int32_t from, int32_t to,
                       LongOverlaps* longOverlaps);
    void drawRow(CDC& dc, const TimelineScale& scale, const TimelineScale::View& view,
                 std::pair<int32_t, int32_t> columns, const std::vector<Interval>& row, bool ordered,
                 const CRect& band, const BandBrush& fill, const BandBrush& overlap,
                 LongOverlaps* longOverlaps);

    void onButtonDown(CPoint point);
    void onMouseMove(CPoint point);
    void onButtonUp();
    void onDoubleClick(CPoint point);
    void onWheel(int32_t delta);
    void onScroll(uint16_t request, int32_t position);

    using LabelKey = std::tuple<std::wstring, const Font*, ARGB, int32_t, int32_t>;
    static constexpr size_t kLabelCacheSize = 512;

    ITimelineBarListener* _listener;
    std::map<LabelKey, Label> _labels;
    QImage _frame;
    CSize _frameSize{-1, -1};
    int32_t _frameRow = -1;
    CSize _stampSize{-1, -1};
    QImage _corner;
    QImage _hourTick;
    QImage _minuteTick;
    QImage _currentLine;
    BandBrush _rowFill;
    BandBrush _stripFill;
    BandBrush _rowOverlap;
    BandBrush _stripOverlap;
    Ribbon _ribbon;
    std::optional<RibbonKey> _lastKey;
    uint64_t _dataVersion = 0;
    const Font _labelFont{L"Arial", 9.0f, platform::gfx::FontStyleRegular, platform::gfx::FontUnit::Pixel};
    const Font _dateFont{L"Arial", 16.0f, platform::gfx::FontStyleBold, platform::gfx::FontUnit::Pixel};
    const Font _hourFont{L"Arial", 15.0f, platform::gfx::FontStyleBold, platform::gfx::FontUnit::Pixel};
    const Font _minuteFont{L"Arial", 12.0f, platform::gfx::FontStyleRegular, platform::gfx::FontUnit::Pixel};
    LnfAttributes _look;
    LnfAttributes _scrollLook;
    std::vector<std::unique_ptr<Bitmap>> _scrollImages;
    VerticalScrollBar _scrollBar;
    TimelineToolTip _toolTip;
    std::vector<PaintableWnd*> _children;
    TimelineDays _days;
    TimelineScale _scale;
    int32_t _width = 0;
    int32_t _height = 0;
    DateTime _dragStart;
    bool _dragging = false;
    int32_t _lastDragX = 0;
    int32_t _mouseX = -1;
    bool _toolTipShown = false;
    bool _leaveAsked = false;
    int32_t _firstRow = 0;
    int32_t _cameraCount = 16;
    int32_t _scrollMaximum = 12;
    bool _created = false;
};
