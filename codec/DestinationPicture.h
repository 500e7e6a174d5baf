#pragma once

#include <cstdint>

// A planar 4:2:0 picture that a decoder writes into the caller's buffer.
struct DestinationPicture {
    // Bytes of a width x height picture.
    static uint64_t bytes(int32_t width, int32_t height) {
        return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3 / 2;
    }
    // Whether the buffer holds a width x height picture (both sides non-zero).
    static bool fits(const uint8_t* destination, uint32_t destinationSize, int32_t width, int32_t height) {
        return destination != nullptr && width > 0 && height > 0 && bytes(width, height) <= destinationSize;
    }
    // Planes of a picture written Y, then V, then U.
    static void planesYvu(uint8_t* planes[3], uint8_t* destination, int32_t width, int32_t height) {
        const uint64_t luma = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
        planes[0] = destination;
        planes[1] = destination + luma + luma / 4;
        planes[2] = destination + luma;
    }
    // Planes of a picture written Y, then U, then V.
    static void planesYuv(uint8_t* planes[3], uint8_t* destination, int32_t width, int32_t height) {
        const uint64_t luma = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
        planes[0] = destination;
        planes[1] = destination + luma;
        planes[2] = destination + luma + luma / 4;
    }
    // The caller's size as the decoder interfaces count it.
    static int32_t interfaceSize(uint32_t destinationSize) {
        return destinationSize > INT32_MAX ? INT32_MAX : static_cast<int32_t>(destinationSize);
    }
};

// A decoder unit of at least 20 bytes: a shorter payload is copied into 20 zero-filled bytes.
class PaddedUnit {
public:
    static constexpr int32_t MinimumLength = 20;

    PaddedUnit(const uint8_t* data, uint32_t length);

    const uint8_t* data() const { return _data; }
    int32_t length() const { return _length; }

private:
    uint8_t _padded[MinimumLength] = {};
    const uint8_t* _data;
    int32_t _length;
};
