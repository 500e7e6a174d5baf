/*
 * Builds the control list for a dialog that moves entries between a tree and a list. The caller
 * sets the vertical positions and the left edges of the list and of OK; the widths and the button
 * column are fixed here.
 */
#include "zezoz2/dialogs/PickerLayout.h"

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

std::vector<DialogItem> PickerLayout::items(uint32_t treeId, uint32_t listId, uint32_t listStyle, const Place& place) {
    // The column runs from 161 to 180, 3 units right of the tree's edge at 7 + 151 = 158, so a
    // listLeft below 180 would overlap it.
    const auto side = [](uint32_t id, const wchar_t* text, int32_t top) {
        return DialogItem{L"BUTTON", text, id, dialogUnits(161, top, 19, 15), WS_TABSTOP};
    };
    // With addTop 40 the four transfer buttons lie at 40, 56, 77 and 94 and end at 109, so moveTop
    // must be at least 109.
    return {
        {L"SysTreeView32", L"", treeId, dialogUnits(7, place.top, 151, place.height),
         TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
        side(kAddButton, L">", place.addTop),
        side(kAddAllButton, L">>", place.addTop + 16),
        side(kRemoveButton, L"<", place.addTop + 37),
        side(kRemoveAllButton, L"<<", place.addTop + 54),
        side(kUpButton, L"", place.moveTop),
        side(kDownButton, L"", place.moveTop + 16),
        {L"SysListView32", L"", listId, dialogUnits(place.listLeft, place.top, 151, place.height),
         LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | listStyle},
        {L"BUTTON", L"OK", IDOK, dialogUnits(place.okLeft, place.okTop, 59, 15), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(place.okLeft + 62, place.okTop, 59, 15), WS_TABSTOP},
    };
}
