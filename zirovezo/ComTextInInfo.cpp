/*
 * Presents one text-in entry to the host as properties that can be read by name or through the
 * interface. The entry is stored whole, and each getter converts its field at the moment it is
 * read.
 */
#include "zirovezo/ComTextInInfo.h"

#include <cstring>

#include "platform/sys/CodePage.h"
#include "zirovezo/InfoFields.h"
#include "platform/com/VariantDate.h"

const InfoClassIdentity& ComTextInInfo::identity() {
    static const InfoClassIdentity identity{"ComTextInInfo", "ITextInInfo", zirovezo::CLSID_ComTextInInfo,
                                            zirovezo::IID_ITextInInfo, false};
    return identity;
}

const std::vector<InfoProperty<ITextInInfo>>& ComTextInInfo::properties() {
    using I = ITextInInfo;
    // Each name is tied to an interface method, so a lookup by name runs the same getter as a
    // direct call.
    static const std::vector<InfoProperty<I>> properties = {
        {"ChannelMask", "long", accessProperty<&I::get_ChannelMask>},
        {"Time", "DATE", accessProperty<&I::get_Time>},
        {"Text", "BSTR", accessProperty<&I::get_Text>},
    };
    return properties;
}

HRESULT ComTextInInfo::get_ChannelMask(int32_t* value) {
    // The mask's bits survive the cast: with bit 31 set the host reads a negative long.
    return giveValue(value, static_cast<int32_t>(_entry.channels.getFlags()));
}

HRESULT ComTextInInfo::get_Time(DATE* value) { return giveValue(value, platform::com::toVariantDate(_entry.time)); }

// At most 63 bytes of UTF-8, whether or not the item's text ends in a NUL.
HRESULT ComTextInInfo::get_Text(BSTR* value) {
    std::string text(_entry.text, strnlen(_entry.text, TextInEntry::kTextBytes));
    return copyTextTo(platform::sys::utf8ToWide(text), value);
}
