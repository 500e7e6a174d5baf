/*
 * Turns one event info object of the control into a plain row item, reading its properties by
 * dispid and choosing the icon from the type.
 */
#include "zezoz2/panels/search/EventListItem.h"

#include "zezoz2/MainWindowUtilities.h"

namespace {
// The dispids of the event info object.
constexpr DISPID kType = 1;
constexpr DISPID kTime = 2;
constexpr DISPID kId = 3;
} // namespace

// Icons do not follow bit order: 0x01 gives 2 and 0x20 gives 5. Combined bits such as 0x03 match
// no case and give 0.
uint8_t EventListItem::iconOf(int32_t type) {
    switch (type) {
    case 0x02: return 1;
    case 0x01: return 2;
    case 0x04: return 3;
    case 0x08: return 4;
    case 0x20: return 5;
    case 0x10: return 6;
    case 0x40: return 7;
    default: return 0;
    }
}

EventListItem EventListItem::fromInfo(IDispatch* info) {
    EventListItem item;
    item.icon = iconOf(MainWindowUtilities::intProperty(info, kType));
    MainWindowUtilities::dateTimeProperty(info, kTime, item.time);
    item.id = MainWindowUtilities::intProperty(info, kId);
    item.info = platform::com::ComPtr<IDispatch>(info);
    return item;
}
