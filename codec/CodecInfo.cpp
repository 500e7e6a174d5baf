/*
 * Copies and compares the five words as raw memory with no byte swapping, so wire bytes round-trip
 * unchanged and buffers need no alignment.
 */
#include "codec/CodecInfo.h"

#include <cstring>

CodecInfo CodecInfo::fromBytes(const uint8_t* bytes) {
    CodecInfo info;
    std::memcpy(info._words, bytes, SerializedSize);
    return info;
}

void CodecInfo::toBytes(uint8_t* bytes) const {
    std::memcpy(bytes, _words, SerializedSize);
}

bool operator==(const CodecInfo& a, const CodecInfo& b) {
    return std::memcmp(a._words, b._words, CodecInfo::SerializedSize) == 0;
}
