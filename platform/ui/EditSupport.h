#pragma once

#include "platform/gfx/Color.h"
#include "platform/ui/Edit.h"

namespace platform::ui {

// EM_GETRECT / EM_SETRECT: the formatting rectangle of a multi-line edit control, in its client
// coordinates; the text is laid out from its top left corner. At first it is the client area.
CRect getEditRect(const CEdit& edit);
void setEditRect(CEdit& edit, const CRect& rect);
// The answer to WM_CTLCOLOREDIT: the edit control's text colour and background.
void setEditColors(CEdit& edit, gfx::COLORREF text, gfx::COLORREF background);
// An edit control made without WS_BORDER, WS_HSCROLL and WS_VSCROLL: no frame and no scroll bars.
void removeEditFrame(CEdit& edit);

} // namespace platform::ui
