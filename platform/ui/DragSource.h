#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

namespace platform::ui {

constexpr uint32_t DROPEFFECT_NONE = 0;
constexpr uint32_t DROPEFFECT_COPY = 1;
constexpr uint32_t DROPEFFECT_MOVE = 2;
constexpr uint32_t DROPEFFECT_LINK = 4;

// Offers the bytes under the MIME type only and runs the drag from the window with the allowed effects;
// answers the effect the target chose.
uint32_t doDragDrop(CWnd& source, const std::string& mimeType, const std::vector<uint8_t>& bytes,
                    uint32_t allowedEffects);

} // namespace platform::ui
