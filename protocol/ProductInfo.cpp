/*
 * Carries the product record of a hello, with read and write using the same field order. Values
 * from the wire are normalised on reading, while the constructor stores kind and code as given.
 */
#include "protocol/ProductInfo.h"

#include <algorithm>
#include <cstring>

#include "basekit/ByteBuffer.h"
#include "protocol/WireText.h"

namespace {
constexpr uint32_t kKnownCodes[] = {1,    3,    50,   108,  116,  204,  208,  216,  304,  308,  316,  404,
                                    504,  508,  604,  608,  616,  704,  708,  716,  804,  904,  1008, 1016,
                                    1102, 1104, 1108, 1116, 1504, 1508, 1516, 1608, 1616, 1704, 1708, 1716,
                                    4004, 4008, 4016, 4104, 4108, 4116, 4204, 4208, 4216};
} // namespace

// A linear search, so the order of the table does not matter: 108 answers 108, and 109, which is
// not listed, answers 0.
uint32_t productCode(uint32_t code) {
    return std::find(std::begin(kKnownCodes), std::end(kKnownCodes), code) != std::end(kKnownCodes) ? code
                                                                                                    : 0;
}

ProductInfo::ProductInfo(uint8_t kind, uint32_t code, const char* name, const char* version)
    : _kind(kind), _code(code) {
    copyBoundedText(_name, kTextSize, name);
    copyBoundedText(_version, kTextSize, version);
}

void ProductInfo::read(ByteBuffer& buffer) {
    const uint8_t kind = buffer.get();
    _kind = kind >= 1 && kind <= 5 ? kind : 0;
    _code = productCode(static_cast<uint32_t>(buffer.getInt()));
    buffer.getStringInto(_name, kTextSize);
    buffer.getStringInto(_version, kTextSize);
}

void ProductInfo::write(ByteBuffer& buffer) const {
    buffer.put(_kind);
    buffer.putInt(static_cast<int32_t>(_code));
    buffer.putString(_name);
    buffer.putString(_version);
}

int32_t ProductInfo::size() const {
    // Must stay in step with write: kind and code take 5 of the 11 bytes, and the other 6 are what
    // the two texts need beyond their characters. A name of 2 and a version of 3 characters give
    // 16.
    return 11 + static_cast<int32_t>(std::strlen(_name) + std::strlen(_version));
}
