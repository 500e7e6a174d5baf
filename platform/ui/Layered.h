#pragma once

#include <cstdint>

#include "platform/gfx/Color.h"
#include "platform/ui/Wnd.h"

namespace platform::ui {

// Layered-window attribute flags, with their Windows values.
constexpr uint32_t LWA_COLORKEY = 0x1;
constexpr uint32_t LWA_ALPHA = 0x2;

struct LayeredAttributes {
    gfx::COLORREF key = 0;
    uint8_t alpha = 255;
    uint32_t flags = 0;
};

// The layered extended style (WS_EX_LAYERED): only a layered window takes an alpha and a colour key.
// Removing the style makes the window opaque and whole again.
void setLayered(CWnd& window, bool layered);
bool isLayered(const CWnd& window);
// A top-level window's opacity (LWA_ALPHA) and, with LWA_COLORKEY, the colour whose pixels are cut out of
// the window: the window's picture as painted now is masked where it has that colour. False when the
// window is not layered.
bool setLayeredWindowAttributes(CWnd& window, gfx::COLORREF key, uint8_t alpha, uint32_t flags);
bool getLayeredWindowAttributes(const CWnd& window, LayeredAttributes& attributes);

} // namespace platform::ui
