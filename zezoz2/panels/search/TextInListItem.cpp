/*
 * Builds a text-in row record from the properties of the control's info object, and finds the
 * lowest camera in a channel mask.
 */
#include "zezoz2/panels/search/TextInListItem.h"

#include <bit>

#include "zezoz2/MainWindowUtilities.h"

namespace {
// The dispids of the text-in info object.
constexpr DISPID kChannelMask = 1;
constexpr DISPID kTime = 2;
constexpr DISPID kText = 3;
} // namespace

TextInListItem TextInListItem::fromInfo(IDispatch* info) {
    TextInListItem item;
    item.channels = BitMask32(static_cast<uint32_t>(MainWindowUtilities::intProperty(info, kChannelMask)));
    MainWindowUtilities::dateTimeProperty(info, kTime, item.time);
    item.text = MainWindowUtilities::textProperty(info, kText);
    item.info = platform::com::ComPtr<IDispatch>(info);
    return item;
}

int32_t TextInListItem::lowestCamera(const BitMask32& channels) {
    const uint32_t cameras = channels.getFlags() & 0xFFFFu;
    // Mask 0x14 gives 2. Zero is tested first, because countr_zero would give 32 for it.
    return cameras == 0 ? -1 : std::countr_zero(cameras);
}
