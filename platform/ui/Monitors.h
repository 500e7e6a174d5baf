#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Messages.h"

namespace platform::ui {

// A display monitor is named by a handle; 0 names none.
using HMONITOR = uintptr_t;

constexpr uint32_t MONITOR_DEFAULTTONULL = 0;
constexpr uint32_t MONITOR_DEFAULTTOPRIMARY = 1;
constexpr uint32_t MONITOR_DEFAULTTONEAREST = 2;

struct MonitorInfo {
    // Screen coordinates.
    gfx::CRect monitor;
    // The monitor less the task bars and docks.
    gfx::CRect work;
    bool primary = false;
};

// The monitors in the order the system lists them.
std::vector<HMONITOR> enumDisplayMonitors();
// The monitor of most of the window; for a window on no monitor, by the flags.
HMONITOR monitorFromWindow(HWND window, uint32_t flags);
HMONITOR monitorFromPoint(gfx::CPoint point, uint32_t flags);
// False for a handle that names no monitor (any more).
bool getMonitorInfo(HMONITOR monitor, MonitorInfo& info);

} // namespace platform::ui
