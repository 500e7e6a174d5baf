/*
 * Presents one recorded time slice to the host as four read-only properties. Unlike a getter that
 * converts on each read, set() converts the slice once and the getters return the stored results.
 */
#include "zirovezo/ComTimeSlice.h"

#include "protocol/playback/PlaybackEntries.h"
#include "zirovezo/InfoFields.h"
#include "platform/com/VariantDate.h"

const InfoClassIdentity& ComTimeSlice::identity() {
    static const InfoClassIdentity identity{"TimeSlice", "ITimeSlice", zirovezo::CLSID_TimeSlice, zirovezo::IID_ITimeSlice,
                                            true};
    return identity;
}

const std::vector<InfoProperty<ITimeSlice>>& ComTimeSlice::properties() {
    using I = ITimeSlice;
    static const std::vector<InfoProperty<I>> properties = {
        {"SectionID", "long", accessProperty<&I::get_SectionID>},
        {"from", "DATE", accessProperty<&I::get_from>},
        {"to", "DATE", accessProperty<&I::get_to>},
        {"ChannelMask", "long", accessProperty<&I::get_ChannelMask>},
    };
    return properties;
}

// Replaces all four fields, so nothing of an earlier slice remains and the slice itself is not
// needed afterwards. Before the first call both dates are 0, which as a DATE means midnight of 30
// December 1899.
void ComTimeSlice::set(const TimeSlice& slice) {
    _sectionId = slice.sectionId;
    _from = platform::com::toVariantDate(slice.interval.getBegin());
    _to = platform::com::toVariantDate(slice.interval.getEnd());
    _channelMask = slice.channels.getFlags();
}

HRESULT ComTimeSlice::get_SectionID(int32_t* value) { return giveValue(value, static_cast<int32_t>(_sectionId)); }
HRESULT ComTimeSlice::get_from(DATE* value) { return giveValue(value, _from); }
HRESULT ComTimeSlice::get_to(DATE* value) { return giveValue(value, _to); }
// Bit 31 of the mask becomes the sign of the long; the host should test bits, not compare sizes.
HRESULT ComTimeSlice::get_ChannelMask(int32_t* value) { return giveValue(value, static_cast<int32_t>(_channelMask)); }
