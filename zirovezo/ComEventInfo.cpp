/*
 * Shows one stored event entry through read-only COM properties. The entry is kept unchanged, and
 * the type, time and channels are translated when read, so entry() still hands back the item
 * exactly as set.
 */
#include "zirovezo/ComEventInfo.h"

#include "zirovezo/InfoFields.h"
#include "platform/com/VariantDate.h"

const InfoClassIdentity& ComEventInfo::identity() {
    static const InfoClassIdentity identity{"ComEventInfo", "IEventInfo", zirovezo::CLSID_ComEventInfo,
                                            zirovezo::IID_IEventInfo, false};
    return identity;
}

const std::vector<InfoProperty<IEventInfo>>& ComEventInfo::properties() {
    using I = IEventInfo;
    static const std::vector<InfoProperty<I>> properties = {
        {"type", "zrvEventType", accessProperty<&I::get_type>},
        {"Time", "DATE", accessProperty<&I::get_Time>},
        {"ID", "long", accessProperty<&I::get_ID>},
        {"ChannelMask", "long", accessProperty<&I::get_ChannelMask>},
    };
    return properties;
}

// One zrvEventType bit; a combination or any other value is unknown (0).
HRESULT ComEventInfo::get_type(int32_t* value) {
    uint8_t kind = _entry.kind;
    // kind & (kind - 1) clears the lowest set bit, so it is 0 only for a single bit. 32 & 31 is 0
    // and 32 is kept; 6 & 5 is 4, so 6 gives 0. 128 is a single bit too, but the limit of 64 turns
    // it into 0.
    bool oneKnownBit = kind != 0 && (kind & (kind - 1)) == 0 && kind <= 64;
    return giveValue<int32_t>(value, oneKnownBit ? kind : 0);
}

HRESULT ComEventInfo::get_Time(DATE* value) { return giveValue(value, platform::com::toVariantDate(_entry.time)); }
HRESULT ComEventInfo::get_ID(int32_t* value) { return giveValue<int32_t>(value, _entry.carried); }
HRESULT ComEventInfo::get_ChannelMask(int32_t* value) {
    // The property is a signed long, so a mask with bit 31 set reads as a negative number; treat
    // it as bits.
    return giveValue(value, static_cast<int32_t>(_entry.channels.getFlags()));
}
