#pragma once

#include <cstdint>
#include <functional>

namespace platform::ui {
class CWnd;
}

// Builds the control's screen in a drawing mode, falling back as the display allows. A surface error
// (DirectDrawException) moves modes 0 and 3 to mode 1 without a word, and mode 1 to the GDI mode 2 after the
// warning box of text 1003; a GDI error (GdiException) shows the error box of text 1002, posts a quit message
// and gives up. Answers the mode the screen was built in, or -1 when none could be.
int32_t buildScreenWithFallbacks(int32_t mode, const std::function<void(int32_t mode)>& build,
                                 platform::ui::CWnd* owner, uint32_t languageId);
