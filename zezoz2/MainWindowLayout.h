#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx/Geometry.h"

class Lnf;
class StringTable;

// Where the main window's parts go for a client size and the open side panels, all from the theme:
// layout 1 is the designed size, constants 1 and 2 the widths of the left and right panels.
namespace zezoz2::MainWindowLayout {
using platform::gfx::CPoint;
using platform::gfx::CRect;
using platform::gfx::CSize;

struct Panels {
    bool left = false;
    bool right = false;
};

// A toolbar control of the layout by its alignment pair.
CPoint toolbarPlace(const Lnf& theme, int32_t layout, CSize control, CSize client, Panels panels);
// The four panel toggles (commands 4118 to 4121).
CPoint togglePlace(const Lnf& theme, uint32_t command, CSize control, CSize client, Panels panels);
CRect viewerRect(const Lnf& theme, CSize client, Panels panels);
CSize treeSize(const Lnf& theme, int32_t layout, CSize client);
CRect rightPageRect(const Lnf& theme, CSize client);
CRect searchPanelRect(const Lnf& theme, int32_t layout, CSize client, Panels panels);
CPoint bandwidthIconPlace(const Lnf& theme, CSize client, Panels panels);
CRect bandwidthTextRect(const Lnf& theme, CSize client, Panels panels);
// The smallest window: layout 1 widened by the open panels.
CSize minimumSize(const Lnf& theme, Panels panels);

// The language's "BANDWIDTH:" (IDS_BANDWIDTH, else the English text) and the value with one decimal in
// the unit chosen before rounding; nothing appended at 10^9 or more, nor without a reading.
std::wstring bandwidthText(const StringTable& language, std::optional<double> bitsPerSecond);
// The tiles of a layout type (0 to 7); 0 for any other type.
int32_t tilesOf(int32_t layout);
// The first and the last camera of the page that shows the camera.
int32_t firstCameraOfPage(int32_t camera, int32_t layout);
int32_t lastCameraOfPage(int32_t camera, int32_t layout, int32_t maxCameras);
} // namespace zezoz2::MainWindowLayout
