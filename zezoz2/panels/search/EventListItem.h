#pragma once

#include <cstdint>

#include "basekit/DateTime.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Unknown.h"

// One event of the control's event list as the event search panel shows it: the icon of its type, its
// time and id, and one reference to the control's info object, which the panel's row takes over.
struct EventListItem {
    uint8_t icon = 0;
    DateTime time;
    int32_t id = 0;
    platform::com::ComPtr<IDispatch> info;

    // The result icon of an event type: sensor 1, motion 2, video loss 3, text-in 4, G-sensor 5, panic 6,
    // IP camera 7, any other type 0.
    static uint8_t iconOf(int32_t type);
    // The item of one of the control's event info objects (type, Time and ID), holding a reference of its
    // own to it.
    static EventListItem fromInfo(IDispatch* info);
};
