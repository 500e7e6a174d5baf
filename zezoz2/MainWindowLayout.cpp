/*
 * Computes where the main window's parts go, working only from the theme, the client size and the
 * open panels. Open panels take width from the middle area, while a height difference from the
 * design is either absorbed by a part or moves it down. The remaining functions format the
 * bandwidth label and work out which cameras share a page. Nothing is stored, so callers must ask
 * again after a resize or a panel change.
 */
#include "zezoz2/MainWindowLayout.h"

#include <algorithm>
#include <cwchar>

#include "lnf/Lnf.h"
#include "lnf/StringTable.h"
#include "platform/ui/WindowFrame.h"

namespace zezoz2::MainWindowLayout {
namespace {
int32_t leftWidth(const Lnf& theme, Panels panels) {
    return panels.left ? theme.getConstant(1) : 0;
}

int32_t rightWidth(const Lnf& theme, Panels panels) {
    return panels.right ? theme.getConstant(2) : 0;
}

// How much taller than designed the client is.
int32_t extraHeight(const Lnf& theme, CSize client) {
    // Negative when the client is shorter than designed, and the parts then shrink or move up.
    return client.cy - theme.getLayout(1).height;
}
} // namespace

CPoint toolbarPlace(const Lnf& theme, int32_t layout, CSize control, CSize client, Panels panels) {
    const LnfLayout place = theme.getLayout(layout);
    const LnfAlignment alignment = theme.getAlignment(layout);
    const LnfLayout design = theme.getLayout(1);
    CPoint point = platform::ui::WindowFrame::placeOf(CPoint(place.x, place.y), control, alignment.horizontal,
                                                      alignment.vertical, client, CSize(design.width, design.height));
    // With horizontal alignment 1 the x from placeOf is replaced by the theme's own x, shifted
    // past the left panel; the y from placeOf stays.
    if (alignment.horizontal == 1) {
        point.x = place.x + leftWidth(theme, panels);
    }
    return point;
}

CPoint togglePlace(const Lnf& theme, uint32_t command, CSize control, CSize client, Panels panels) {
    const int32_t y = (client.cy - control.cy) / 2;
    const int32_t left = leftWidth(theme, panels), right = rightWidth(theme, panels);
    switch (command) {
    case 4118: return CPoint(theme.getLayout(123).x + left, y);
    case 4119: return CPoint(theme.getLayout(124).x + left, y);
    // The right side mirrors the left: in a client 1000 wide, with a right panel of 200, a control
    // of 10 and an offset of 4, x is 786.
    case 4120: return CPoint(client.cx - right - control.cx - theme.getLayout(124).x, y);
    default: return CPoint(client.cx - control.cx - theme.getLayout(123).x - right, y);
    }
}

CRect viewerRect(const Lnf& theme, CSize client, Panels panels) {
    const LnfLayout area = theme.getLayout(2);
    const int32_t left = leftWidth(theme, panels);
    const int32_t x = left + area.x;
    // area.x serves as the margin on both sides, and the theme's width for this area is not used.
    // With a client of 1000, a left panel of 200, no right panel and a margin of 5, the area runs
    // from 205 to 995.
    const int32_t width = client.cx - 2 * area.x - left - rightWidth(theme, panels);
    return CRect(x, area.y, x + width, area.y + area.height + extraHeight(theme, client));
}

CSize treeSize(const Lnf& theme, int32_t layout, CSize client) {
    const LnfLayout area = theme.getLayout(layout);
    return CSize(area.width, area.height + extraHeight(theme, client));
}

CRect rightPageRect(const Lnf& theme, CSize client) {
    const LnfLayout area = theme.getLayout(4);
    // area.x counts from the left edge of the right panel: for a client of 1000, a panel of 200
    // and an x of 10, the page starts at 810. The panel is taken as open.
    const int32_t x = client.cx - (theme.getConstant(2) - area.x);
    return CRect(x, area.y, x + area.width, area.y + area.height + extraHeight(theme, client));
}

CRect searchPanelRect(const Lnf& theme, int32_t layout, CSize client, Panels panels) {
    const LnfLayout area = theme.getLayout(layout);
    const int32_t left = leftWidth(theme, panels);
    // The extra height moves this panel down without stretching it. viewerRect grows by the same
    // amount, so the distance between the two stays as designed.
    const int32_t x = left + area.x, y = area.y + extraHeight(theme, client);
    const int32_t width = client.cx - 2 * area.x - left - rightWidth(theme, panels);
    return CRect(x, y, x + width, y + area.height);
}

CPoint bandwidthIconPlace(const Lnf& theme, CSize client, Panels panels) {
    const LnfLayout area = theme.getLayout(5);
    return CPoint(leftWidth(theme, panels) + area.x, area.y + extraHeight(theme, client));
}

CRect bandwidthTextRect(const Lnf& theme, CSize client, Panels panels) {
    const LnfLayout area = theme.getLayout(6);
    const int32_t x = leftWidth(theme, panels) + area.x, y = client.cy + area.y - theme.getLayout(1).height;
    return CRect(x, y, x + area.width, y + area.height);
}

CSize minimumSize(const Lnf& theme, Panels panels) {
    const LnfLayout design = theme.getLayout(1);
    // At this size extraHeight is 0 and the middle area keeps its designed width whichever panels
    // are open.
    return CSize(design.width + leftWidth(theme, panels) + rightWidth(theme, panels), design.height);
}

std::wstring bandwidthText(const StringTable& language, std::optional<double> reading) {
    const auto found = language.strings().find("IDS_BANDWIDTH");
    const std::wstring label = found == language.strings().end() ? std::wstring(L"BANDWIDTH:") : found->second;
    if (!reading) {
        return label;
    }
    const double bitsPerSecond = *reading;
    // Stays empty when no branch below applies, so only the label is returned.
    wchar_t value[64] = L"";
    // The unit depends on the unrounded value: 1500 gives "1.5kbps", but 999.96 still gives
    // "1000.0bps".
    if (bitsPerSecond < 1000.0) {
        std::swprintf(value, 64, L"%.1fbps", bitsPerSecond);
    } else if (bitsPerSecond < 1000000.0) {
        std::swprintf(value, 64, L"%.1fkbps", bitsPerSecond / 1000.0);
    } else if (bitsPerSecond < 1000000000.0) {
        std::swprintf(value, 64, L"%.1fMbps", bitsPerSecond / 1000000.0);
    }
    return label + value;
}

int32_t tilesOf(int32_t layout) {
    // The type is one less than the tiles per side, so 0 gives 1 tile, 2 gives 9 and 7 gives 64.
    return layout >= 0 && layout <= 7 ? (layout + 1) * (layout + 1) : 0;
}

int32_t firstCameraOfPage(int32_t camera, int32_t layout) {
    const int32_t tiles = tilesOf(layout);
    // Integer division drops the place within the page: camera 10 with 9 tiles gives 10 / 9 * 9 =
    // 9. The check for 0 prevents a division by zero.
    return tiles == 0 ? 0 : camera / tiles * tiles;
}

int32_t lastCameraOfPage(int32_t camera, int32_t layout, int32_t maxCameras) {
    const int32_t tiles = tilesOf(layout);
    // Cameras count from 0, so the page of camera 10 with 9 tiles ends at 17, or at 15 when there
    // are only 16 cameras.
    return tiles == 0 ? 0 : std::min(firstCameraOfPage(camera, layout) + tiles - 1, maxCameras - 1);
}

} // namespace zezoz2::MainWindowLayout
