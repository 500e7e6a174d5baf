/*
 * Creates, parses, prints and compares 16-byte identifiers, leaving generation and text conversion
 * to the platform functions. Comparisons work on the stored bytes, so no text is built for them.
 */
#include "basekit/UniqueID.h"

#include <cstring>

#include "basekit/Exception.h"

UniqueID::UniqueID() : _guid{} {
    if (!platform::sys::createGuid(_guid)) {
        throw SystemException(EXCEPTION_SITE(SystemException));
    }
}

UniqueID::UniqueID(const char* text) : _guid{} {
    // Parsing goes into a separate value, so a rejected text cannot leave partial bytes in _guid.
    platform::sys::Guid parsed{};
    if (platform::sys::guidFromString(text, parsed)) {
        _guid = parsed;
    }
}

UniqueID UniqueID::fromBytes(const uint8_t* bytes) {
    platform::sys::Guid guid{};
    // Reads exactly 16 bytes, which the caller must provide.
    std::memcpy(guid.bytes.data(), bytes, kSize);
    return UniqueID(guid);
}

void UniqueID::toString(IFormatable& out) const {
    out.format("%s", platform::sys::guidToString(_guid).data());
}

bool UniqueID::equals(const UniqueID& other) const {
    return _guid.bytes == other._guid.bytes;
}

bool UniqueID::lessThan(const UniqueID& other) const {
    return _guid.bytes < other._guid.bytes;
}

bool UniqueID::greaterThan(const UniqueID& other) const {
    return _guid.bytes > other._guid.bytes;
}
