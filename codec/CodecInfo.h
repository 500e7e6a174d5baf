#pragma once

#include <cstdint>

// A stream's codec codes: five four-character codes (vendor, model, codec, sub-type, variant), each a u32
// whose bytes in memory are the characters in text order. A word may be 0 (not given).
class CodecInfo {
public:
    static constexpr int32_t SerializedSize = 20;

    CodecInfo() = default;
    CodecInfo(uint32_t vendor, uint32_t model, uint32_t codec, uint32_t subType, uint32_t variant)
        : _words{vendor, model, codec, subType, variant} {}

    // The 20 bytes of an extension record, as they lie on the wire.
    static CodecInfo fromBytes(const uint8_t* bytes);
    void toBytes(uint8_t* bytes) const;

    uint32_t vendor() const { return _words[0]; }
    uint32_t model() const { return _words[1]; }
    uint32_t codec() const { return _words[2]; }
    uint32_t subType() const { return _words[3]; }
    uint32_t variant() const { return _words[4]; }

    // Equal when all five words are equal.
    friend bool operator==(const CodecInfo& a, const CodecInfo& b);

private:
    uint32_t _words[5] = {0, 0, 0, 0, 0};
};
