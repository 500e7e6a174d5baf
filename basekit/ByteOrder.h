#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little,
              "byte order code 2 stands for little-endian memory");

// Byte order codes of the buffers: 2 is the machine's own (little-endian) order, any other value big-endian.
constexpr int32_t nativeOrder() {
    return 2;
}

namespace byteorder {

template <typename T> constexpr T reversed(T value) {
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(value);
    U out = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        out = static_cast<U>((out << 8) | (bits & 0xFF));
        bits = static_cast<U>(bits >> 8);
    }
    return static_cast<T>(out);
}

// Reads a value of sizeof(T) bytes from memory in the given order.
template <typename T> T load(const uint8_t* source, int32_t order) {
    T value;
    std::memcpy(&value, source, sizeof(T));
    return order == nativeOrder() ? value : reversed(value);
}

// Writes a value as sizeof(T) bytes in the given order.
template <typename T> void store(uint8_t* target, T value, int32_t order) {
    if (order != nativeOrder()) {
        value = reversed(value);
    }
    std::memcpy(target, &value, sizeof(T));
}

} // namespace byteorder
