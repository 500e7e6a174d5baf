#pragma once

#include <cstdint>

#include "protocol/ISyncOption.h"

// One service a peer offers: 1 live, 2 playback, 3 setup (0 for any other value), and two carried values.
struct Profile {
    uint8_t service = 0;
    uint8_t second = 0;
    bool flag = false;
};

class IProfileList : public ISyncOption {
public:
    virtual int32_t count() const = 0;
    virtual const Profile& profileAt(int32_t index) const = 0;
    virtual bool hasProfile(uint8_t service) const = 0;
};

// Option 1: u8 count (negative: none), then the entries; at most 16 are kept, the rest are skipped.
class ProfileList : public IProfileList {
public:
    static constexpr int32_t kCapacity = 16;

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override { return 1 + 3 * _count; }
    int32_t optionId() const override { return SYNC_OPTION_PROFILE_LIST; }

    int32_t count() const override { return _count; }
    const Profile& profileAt(int32_t index) const override { return _profiles[index]; }
    bool hasProfile(uint8_t service) const override;
    // False when the list is full.
    bool add(const Profile& profile);

private:
    int32_t _count = 0;
    Profile _profiles[kCapacity];
};
