#pragma once

#include <cstdint>
#include <vector>

namespace zezoz2 {

// One button of the main window's toolbar: its command, kind, layout, first of its four images and
// tooltip (a language key, a fixed text, or none).
struct ToolbarButton {
    enum Kind : int32_t { kPush, kCheck, kRadio };
    uint32_t command;
    Kind kind;
    int32_t layout;
    int32_t image;
    const char* tooltipKey;
    const wchar_t* tooltipText;
    bool clickOnPress;
    // The radio ring the button belongs to ('A' to 'E'); 0 for none.
    char ring;
    // Only in editions with a tree search box.
    bool treeSearchOnly;
};

// The 63 buttons in creation order.
const std::vector<ToolbarButton>& toolbarButtons();
// The rings in their linking order.
const std::vector<std::vector<uint32_t>>& toolbarRings();

} // namespace zezoz2
