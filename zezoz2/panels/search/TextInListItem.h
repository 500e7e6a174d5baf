#pragma once

#include <string>

#include "basekit/BitMask32.h"
#include "basekit/DateTime.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Unknown.h"

// One record of the control's text-in list as the text-in search panel shows it: its time, channels and
// text, and one reference to the control's info object, which the panel's row takes over.
struct TextInListItem {
    DateTime time;
    BitMask32 channels{0};
    std::wstring text;
    platform::com::ComPtr<IDispatch> info;

    // The item of one of the control's text-in info objects (ChannelMask, Time and Text), holding a
    // reference of its own to it.
    static TextInListItem fromInfo(IDispatch* info);
    // The lowest camera (0 to 15) of a channel mask; -1 when none of bits 0 to 15 is set.
    static int32_t lowestCamera(const BitMask32& channels);
};
