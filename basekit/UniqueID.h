#pragma once

#include <cstdint>

#include "basekit/IComparable.h"
#include "basekit/IStringConvertable.h"
#include "platform/sys/Guid.h"

// A 16-byte globally unique identifier in the system GUID layout. It orders by its bytes in memory order,
// which is not the order of its text form. In records its binary form is the 16 bytes in memory order,
// whatever the buffer's byte order.
class UniqueID : public IComparable<UniqueID>, public IStringConvertable {
public:
    static constexpr int32_t kSize = 16;

    // A new identifier from the system's GUID generator; throws SystemException when it fails.
    UniqueID();
    // Parses the 36-character text form; a text that is not one gives the nil identifier (all zeros).
    explicit UniqueID(const char* text);
    UniqueID(const UniqueID& other) = default;
    UniqueID& operator=(const UniqueID& other) = default;

    static UniqueID valueOf(const char* text) { return UniqueID(text); }
    // The identifier holding exactly these 16 bytes in memory order.
    static UniqueID fromBytes(const uint8_t* bytes);

    // The 16 bytes in memory order.
    const uint8_t* getBytes() const { return _guid.bytes.data(); }

    // 36 characters: lower-case hexadecimal in groups of 8, 4, 4, 4 and 12, separated by hyphens.
    void toString(IFormatable& out) const override;

    bool equals(const UniqueID& other) const override;
    bool lessThan(const UniqueID& other) const override;
    bool greaterThan(const UniqueID& other) const override;
    friend bool operator==(const UniqueID& a, const UniqueID& b) { return a.equals(b); }
    friend bool operator<(const UniqueID& a, const UniqueID& b) { return a.lessThan(b); }

private:
    explicit UniqueID(const platform::sys::Guid& guid) : _guid(guid) {}

    platform::sys::Guid _guid;
};
