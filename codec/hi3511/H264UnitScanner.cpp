/*
 * Finds where the first unit of a byte stream ends by looking for 00 00 01 start codes and reading
 * the NAL type after each. The code that opens a slice, its first macroblock number, tells a
 * further slice of the same picture from the next picture's start. Nothing is kept between calls,
 * so the caller advances the data.
 */
#include "codec/hi3511/H264UnitScanner.h"

#include <bit>

namespace {
constexpr uint8_t NalTypeMask = 0x1F;

bool isSlice(uint8_t type) {
    return type == 1 || type == 5;
}
bool isOtherBoundary(uint8_t type) {
    return type >= 6 && type <= 9;
}

// The four bytes after position, big-endian, zeros past the end.
uint32_t wordAfter(const uint8_t* data, uint32_t length, uint32_t position) {
    uint32_t word = 0;
    for (uint32_t i = 1; i <= 4; ++i) {
        word <<= 8;
        if (position + i < length) {
            word |= data[position + i];
        }
    }
    return word;
}
} // namespace

uint32_t H264UnitScanner::unsignedExpGolomb(uint32_t word) {
    const int leadingZeros = std::countl_zero(word);
    if (leadingZeros >= 16) {
        // The code runs past the word: the largest value it can reach.
        return 0xFFFFu;
    }
    const uint32_t codeBits = static_cast<uint32_t>(2 * leadingZeros + 1);
    // The bits 00101 have 2 leading zeros, so the code is 5 bits long with the value 5, which
    // stands for 4.
    return (word >> (32 - codeBits)) - 1;
}

uint32_t H264UnitScanner::nextUnitLength(const uint8_t* data, uint32_t length) {
    bool inPicture = false;
    uint32_t firstMb = 0;
    const uint32_t end = length < ScanLimit ? length : ScanLimit;
    for (uint32_t i = 3; i < end; ++i) {
        if (data[i - 3] != 0 || data[i - 2] != 0 || data[i - 1] != 1) {
            continue;
        }
        const uint8_t type = data[i] & NalTypeMask;
        const uint32_t startCode = i - 3;
        if (isSlice(type)) {
            const uint32_t mb = unsignedExpGolomb(wordAfter(data, length, i));
            // Numbers rise within a picture: slices at 0 and 396 belong together, and a following
            // 0 starts the next picture.
            if (inPicture && firstMb >= mb) {
                return startCode;
            }
            firstMb = mb;
            inPicture = true;
        } else if (isOtherBoundary(type)) {
            if (inPicture) {
                return startCode;
            }
            inPicture = true;
            firstMb = 0;
        }
    }
    // A start code at ScanLimit - 3 has not been tested yet, so the cut falls before it and leaves
    // it whole for the next call.
    return length <= ScanLimit ? length : ScanLimit - 3;
}
