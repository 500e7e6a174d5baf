/*
 * Keeps the name in a fixed field inside the object, 32 characters and a terminator at most, which
 * both the constructors and read fill.
 */
#pragma once

#include <cstdint>

#include "protocol/ISyncOption.h"

// Option 16: the recorder's edition, u32 code and name.
class RemoteOemInfo : public ISyncOption {
public:
    static constexpr int32_t kNameSize = 33;

    RemoteOemInfo();
    RemoteOemInfo(uint32_t code, const char* name);

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override;
    int32_t optionId() const override { return SYNC_OPTION_REMOTE_OEM_INFO; }

    uint32_t code() const { return _code; }
    // Points into this record, so it lives as long as the record and a later read changes the text
    // behind it.
    const char* name() const { return _name; }

private:
    uint32_t _code = 0;
    char _name[kNameSize] = {};
};
