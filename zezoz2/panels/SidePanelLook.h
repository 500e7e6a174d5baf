#pragma once

#include <array>
#include <memory>
#include <string>

#include "uikit/PaintableWnd.h"

namespace platform::ui {
class CToolTipCtrl;
}

namespace zezoz2 {

// What the right panel's pages share: the information box and the look of their background.
namespace SidePanelLook {
constexpr int32_t kBoxX = 10;
constexpr int32_t kBoxY = 15;
constexpr int32_t kBoxWidth = 287;
constexpr int32_t kBoxHeight = 87;

// The panel's background and frame, the information box and the dotted line below it.
void paintBackground(CDC& dc, const CRect& client);
// The four lines of the box: each key's text, " : " and the value.
void paintInfoLines(CDC& dc, const std::array<const char*, 4>& keys, const std::array<std::wstring, 4>& values);
// A line of text in the panels' font and colour, cut with an ellipsis.
void paintText(CDC& dc, const std::wstring& text, const CRect& rect);
// The panels' tooltip control over the owner.
std::unique_ptr<platform::ui::CToolTipCtrl> makeTooltips(CWnd& owner);
// The theme's menu colours with the language's regular and bold fonts.
LnfAttributes menuAttributes();
} // namespace SidePanelLook

} // namespace zezoz2
