#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/ui/Wnd.h"

namespace platform::ui {

// Flags and Z-order places of setWindowPos, with their Windows values.
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_NOREDRAW = 0x0008;
constexpr uint32_t SWP_NOACTIVATE = 0x0010;
constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080;
constexpr uint32_t SWP_NOOWNERZORDER = 0x0200;

constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
constexpr HWND HWND_NOTOPMOST = static_cast<HWND>(-2);

// Moves, sizes, shows or hides a window and changes its place in the Z order: to the top or the bottom of
// its siblings, into or out of the top-most windows, or right behind the sibling `insertAfter`.
// Positions are in the parent's client coordinates (screen coordinates for top-level windows).
bool setWindowPos(CWnd& window, HWND insertAfter, int x, int y, int cx, int cy, uint32_t flags);

// The smallest client size to which the user can drag the window's edges (the system's minimum tracking
// size); an empty size lifts the limit.
void setMinimumTrackSize(CWnd& window, CSize size);
// Where a top-level window of the rectangle's size goes so that its whole frame (the window manager's title
// bar and borders included) lies in the work area of the monitor nearest the rectangle's centre: the
// rectangle itself when it fits there, else moved in by the least; a frame larger than the work area keeps
// its top-left corner in it. Screen coordinates of the window, without the frame.
gfx::CRect fitFrameToWorkArea(const CWnd& window, const gfx::CRect& rect);
// The width a title bar needs to show the caption whole: the caption in a bold face of the program's font,
// and room for the window manager's icon, buttons and margins.
int32_t titleBarWidth(const std::wstring& caption);
// A top-level window's big and small icon.
void setWindowIcon(CWnd& window, const gfx::Bitmap& icon);

// The siblings of a child window from the top of the Z order down.
std::vector<CWnd*> zOrderOfSiblings(const CWnd& window);

} // namespace platform::ui
