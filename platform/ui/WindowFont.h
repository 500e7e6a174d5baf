#pragma once

#include "platform/gfx/Font.h"
#include "platform/ui/Wnd.h"

namespace platform::ui {

// WM_SETFONT: the window draws its text in the font (the window keeps a copy), repainting when asked.
void setWindowFont(CWnd& window, const gfx::Font& font, bool redraw);
// WM_GETFONT: the font the window draws its text in.
gfx::Font getWindowFont(const CWnd& window);
// The text height (tmHeight) of the window's font.
int32_t getWindowTextHeight(const CWnd& window);

} // namespace platform::ui
