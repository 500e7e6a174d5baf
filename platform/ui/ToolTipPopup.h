#pragma once

#include "platform/ui/ToolTipCtrl.h"

namespace platform::ui {

// TTM_POPUP: shows the tip of a tool at the mouse at once, as if the mouse had rested on the tool. Nothing
// for a tool without a text or while the tips are inactive.
void popupToolTip(const CToolTipCtrl& tips, CWnd& tool);
// Whether a tip is shown now.
bool isToolTipShown();

} // namespace platform::ui
