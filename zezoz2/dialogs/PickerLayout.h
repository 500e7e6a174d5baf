#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/DialogTemplate.h"

// The lower part of a dialog that picks from a tree into a list: the tree at the left, the add, add-all,
// remove, remove-all and move buttons in a column beside it, the list at the right, OK and Cancel below.
// The dialogs that show it take its button ids.
struct PickerLayout {
    static constexpr uint32_t kAddButton = 1001;
    static constexpr uint32_t kAddAllButton = 1002;
    static constexpr uint32_t kRemoveButton = 1004;
    static constexpr uint32_t kRemoveAllButton = 1005;
    static constexpr uint32_t kUpButton = 1302;
    static constexpr uint32_t kDownButton = 1303;

    // Where the parts lie, in dialog units.
    struct Place {
        // The tree's and the list's top and height.
        int32_t top;
        int32_t height;
        int32_t listLeft;
        // The tops of the add button and of the up button.
        int32_t addTop;
        int32_t moveTop;
        // OK's top left.
        int32_t okLeft;
        int32_t okTop;
    };

    // The items in tab order; the list is a report list with the style added.
    static std::vector<platform::ui::DialogItem> items(uint32_t treeId, uint32_t listId, uint32_t listStyle,
                                                       const Place& place);
};
