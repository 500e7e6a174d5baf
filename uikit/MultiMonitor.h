#pragma once

#include <cstdint>
#include <vector>

#include "basekit/thread/ISingleton.h"
#include "platform/ui/Monitors.h"
#include "platform/ui/Wnd.h"

// The display monitors as listed at first use, the primary one and the one of a window, with their
// areas, and the centring of rectangles and windows on them.
class MultiMonitor : public ISingleton {
public:
    using HMONITOR = platform::ui::HMONITOR;

    static MultiMonitor* getInstance();
    ~MultiMonitor() override = default;

    int32_t getMonitorCount() const { return static_cast<int32_t>(_monitors.size()); }
    // 0 for an index out of range.
    HMONITOR getMonitor(int32_t index) const;
    // The primary monitor; when the list has none it is listed again; 0 when there is still none.
    HMONITOR getPrimaryMonitor();
    // The monitor of the window (the nearest one when it is on none) when the list has it, else the primary.
    HMONITOR findMonitor(platform::ui::CWnd* window);

    // Left, top, width and height of the monitor, or of its work area.
    void getMonitorRect(HMONITOR monitor, int32_t& left, int32_t& top, int32_t& width, int32_t& height) const;
    void getWorkArea(HMONITOR monitor, int32_t& left, int32_t& top, int32_t& width, int32_t& height) const;
    // Centres a rectangle of the size on the whole monitor: sets left and top.
    void centerRect(HMONITOR monitor, int32_t& left, int32_t& top, int32_t width, int32_t height) const;
    // Moves the window to the centre of the monitor, keeping its size and Z order, without activating it.
    void centerWindow(platform::ui::CWnd& window, HMONITOR monitor) const;

private:
    template <class T> friend T* singletonInstance();
    MultiMonitor();

    std::vector<HMONITOR> _monitors;
};
