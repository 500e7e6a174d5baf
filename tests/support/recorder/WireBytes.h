#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Big-endian bytes of a packet body, built field by field the way the recorder writes them. Tests use it
// to craft bodies, well-formed or not.
class WireBytes {
public:
    WireBytes& u8(uint32_t value) {
        _bytes.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    WireBytes& u16(uint32_t value) { return u8(value >> 8).u8(value); }
    WireBytes& u32(uint32_t value) { return u16(value >> 16).u16(value); }
    WireBytes& u64(uint64_t value) {
        return u32(static_cast<uint32_t>(value >> 32)).u32(static_cast<uint32_t>(value));
    }
    WireBytes& boolean(bool value) { return u8(value ? 255 : 0); }
    WireBytes& bytes(const void* data, size_t n) {
        const auto* begin = static_cast<const uint8_t*>(data);
        _bytes.insert(_bytes.end(), begin, begin + n);
        return *this;
    }
    WireBytes& bytes(const std::vector<uint8_t>& data) { return bytes(data.data(), data.size()); }
    WireBytes& zeros(size_t n) {
        _bytes.insert(_bytes.end(), n, 0);
        return *this;
    }
    // A text in a field of exactly n bytes: its characters, then zero bytes.
    WireBytes& field(const std::string& text, size_t n) {
        const size_t length = text.size() < n ? text.size() : n;
        return bytes(text.data(), length).zeros(n - length);
    }
    // A protocol text: u16 length, the bytes, a zero byte.
    WireBytes& text(const std::string& value) {
        return u16(static_cast<uint32_t>(value.size())).bytes(value.data(), value.size()).u8(0);
    }
    // Year, month, day, a zero byte, hour, minute, second.
    WireBytes& dateTime(int year, int month, int day, int hour, int minute, int second) {
        return u16(static_cast<uint32_t>(year))
            .u8(static_cast<uint32_t>(month))
            .u8(static_cast<uint32_t>(day))
            .u8(0)
            .u8(static_cast<uint32_t>(hour))
            .u8(static_cast<uint32_t>(minute))
            .u8(static_cast<uint32_t>(second));
    }
    WireBytes& append(const WireBytes& other) { return bytes(other._bytes); }

    const std::vector<uint8_t>& get() const { return _bytes; }
    size_t size() const { return _bytes.size(); }

private:
    std::vector<uint8_t> _bytes;
};
