#pragma once

#include "protocol/playback/PlaybackEntries.h"
#include "zirovezo/InfoInterfaces.h"
#include "zirovezo/InfoObject.h"

// One item of a recorder's event list, made by the control for the host and handed back for a jump.
class ComEventInfo final : public InfoObject<ComEventInfo, IEventInfo> {
public:
    using InfoObject::InfoObject;
    static const InfoClassIdentity& identity();
    static const std::vector<InfoProperty<IEventInfo>>& properties();

    // The whole item is kept: the jump carries its media position and channels.
    const EventEntry& entry() const { return _entry; }
    void set(const EventEntry& entry) { _entry = entry; }

    HRESULT get_type(int32_t* value) override;
    HRESULT get_Time(DATE* value) override;
    HRESULT get_ID(int32_t* value) override;
    HRESULT get_ChannelMask(int32_t* value) override;

private:
    EventEntry _entry;
};
