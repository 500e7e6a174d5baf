#pragma once

#include <cstdint>

#include "protocol/INetStruct.h"

// A place in a recorder's recorded media: three words the client copies from media packets and list
// entries and echoes in pause and jump requests without reading them. The second word is 0 while no
// position is known.
class MediaPosition : public INetStruct {
public:
    static constexpr int32_t kSize = 12;

    MediaPosition() = default;
    MediaPosition(uint32_t first, uint32_t second, uint32_t third) : _words{first, second, third} {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint32_t word(int32_t index) const { return _words[index]; }
    bool isKnown() const { return _words[1] != 0; }
    void clear() { *this = MediaPosition(); }

    friend bool operator==(const MediaPosition& a, const MediaPosition& b) {
        return a._words[0] == b._words[0] && a._words[1] == b._words[1] && a._words[2] == b._words[2];
    }

private:
    uint32_t _words[3] = {0, 0, 0};
};
