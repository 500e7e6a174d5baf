#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace platform::ui {

// One control of a dialog template: its window class, text, identifier, place (pixels, in the dialog's
// client coordinates) and style.
struct DialogItem {
    std::wstring className;
    std::wstring text;
    uint32_t id = 0;
    gfx::CRect rect;
    uint32_t style = 0;
};

// A dialog resource: caption, place (pixels; a pop-up's is relative to its owner's client area), style
// and controls in tab order.
struct DialogTemplate {
    std::wstring caption;
    gfx::CRect rect;
    uint32_t style = 0;
    std::vector<DialogItem> items;
    std::wstring className = L"#32770";
};

// The dialog resources of the program, by template identifier.
class DialogTemplates {
public:
    // Adds the template, replacing one of the same identifier.
    static void add(uint32_t id, DialogTemplate dialog);
    static std::optional<DialogTemplate> find(uint32_t id);
};

} // namespace platform::ui
