#pragma once

#include "protocol/playback/PlaybackEntries.h"
#include "zirovezo/InfoInterfaces.h"
#include "zirovezo/InfoObject.h"

// One item of a recorder's text-in list, made by the control for the host and handed back for a jump.
class ComTextInInfo final : public InfoObject<ComTextInInfo, ITextInInfo> {
public:
    using InfoObject::InfoObject;
    static const InfoClassIdentity& identity();
    static const std::vector<InfoProperty<ITextInInfo>>& properties();

    // The whole item is kept: the jump carries its media id, its word and its channels.
    const TextInEntry& entry() const { return _entry; }
    void set(const TextInEntry& entry) { _entry = entry; }

    HRESULT get_ChannelMask(int32_t* value) override;
    HRESULT get_Time(DATE* value) override;
    HRESULT get_Text(BSTR* value) override;

private:
    TextInEntry _entry;
};
