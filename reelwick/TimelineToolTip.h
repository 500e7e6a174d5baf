#pragma once

#include "basekit/DateTime.h"
#include "uikit/PaintableWnd.h"

// The small box over the timeline that shows the time under the mouse.
class TimelineToolTip : public PaintableWnd {
public:
    static constexpr int32_t kWidth = 150;
    static constexpr int32_t kHeight = 15;

    void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id);
    // Redraws only when the time differs from the shown one.
    void setTime(const DateTime& time);
    const DateTime& getTime() const { return _time; }
    // The date and the time to the second, in the settings' time format.
    std::wstring text() const;

    void paint(CDC* dc) override;
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    CRect _rect;
    DateTime _time;
    bool _created = false;
};
