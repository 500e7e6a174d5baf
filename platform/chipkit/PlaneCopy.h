#pragma once

#include <cstdint>
#include <cstring>

namespace platform::chipkit {

// Copies rows of bytes between planes of their own strides.
inline void copyPlane(uint8_t* destination, int32_t destinationStride, const uint8_t* source,
                      int32_t sourceStride, int32_t rowBytes, int32_t rows) {
    for (int32_t row = 0; row < rows; ++row) {
        std::memcpy(destination + static_cast<int64_t>(row) * destinationStride,
                    source + static_cast<int64_t>(row) * sourceStride, static_cast<size_t>(rowBytes));
    }
}

} // namespace platform::chipkit
