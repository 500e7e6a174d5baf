#pragma once

#include "zirovezo/InfoInterfaces.h"
#include "zirovezo/InfoObject.h"

struct TimeSlice;

// One recorded time slice of a recorder, made by the control for the host.
class ComTimeSlice final : public InfoObject<ComTimeSlice, ITimeSlice> {
public:
    using InfoObject::InfoObject;
    static const InfoClassIdentity& identity();
    static const std::vector<InfoProperty<ITimeSlice>>& properties();

    void set(const TimeSlice& slice);

    HRESULT get_SectionID(int32_t* value) override;
    HRESULT get_from(DATE* value) override;
    HRESULT get_to(DATE* value) override;
    HRESULT get_ChannelMask(int32_t* value) override;

private:
    uint32_t _sectionId = 0;
    DATE _from = 0;
    DATE _to = 0;
    uint32_t _channelMask = 0;
};
