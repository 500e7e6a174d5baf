/*
 * Walks hand-built H.264 byte streams with nextUnitLength and compares the lengths it returns,
 * then reads Exp-Golomb codes from single words. nal and join assemble the streams from short
 * fragments. The caller keeps the position: each call sees the data from there to the end, so one
 * wrong length shifts the cuts after it.
 */
#include "codec/hi3511/H264UnitScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A NAL unit behind a three-byte start code; a slice's first byte after the header carries first_mb_in_slice.
Bytes nal(uint8_t header, std::initializer_list<uint8_t> body) {
    Bytes unit(4 + body.size());
    unit[2] = 1;
    unit[3] = header;
    std::copy(body.begin(), body.end(), unit.begin() + 4);
    return unit;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// first_mb_in_slice 0 is "1", 1 is "010", 2 is "011", 3 is "00100".
const Bytes Sps = nal(0x67, {0x42, 0x00, 0x1E});
const Bytes Pps = nal(0x68, {0xCE, 0x3C});
const Bytes Sei = nal(0x06, {0x05, 0x01});
// The slice byte 0x88 starts with bit 1 for macroblock 0, 0x48 with 010 for 1, and 0x20 with 00100
// for 3.
const Bytes IdrMb0 = nal(0x65, {0x88, 0x84});
const Bytes IdrMb1 = nal(0x65, {0x48, 0x21});
const Bytes IdrMb3 = nal(0x65, {0x20, 0x21});
const Bytes PMb0 = nal(0x41, {0x9A, 0x22});
const Bytes PMb2 = nal(0x41, {0x6A, 0x22});

TEST(H264UnitScannerTest, CutsParameterSetsAndPicturesApart) {
    struct Case {
        const char* name;
        Bytes data;
        std::vector<uint32_t> units;
    };
    // A fragment is 4 bytes plus its body, so three slices with 2-byte bodies make 18. An equal
    // first_mb also starts a new picture: 0, 2, 2 is cut after the second slice.
    const Case cases[] = {
        {"parameter sets each alone", join({Sps, Pps, Sei, IdrMb0}), {7, 6, 6, 6}},
        {"slices of one picture together", join({IdrMb0, IdrMb1, IdrMb3, PMb0}), {18, 6}},
        {"a new picture at a first_mb that does not grow", join({PMb0, PMb2, PMb2}), {12, 6}},
        {"a delimiter ends a picture", join({IdrMb0, IdrMb1, nal(0x09, {0xF0}), PMb0}), {12, 5, 6}},
        {"no start code", Bytes{1, 2, 3, 4, 5, 6}, {6}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> units;
        uint32_t position = 0;
        while (position < c.data.size()) {
            const uint32_t length =
                H264UnitScanner::nextUnitLength(c.data.data() + position, uint32_t(c.data.size()) - position);
            // A length of 0 would leave position unchanged and the loop endless.
            ASSERT_GT(length, 0u) << c.name;
            units.push_back(length);
            position += length;
        }
        EXPECT_EQ(units, c.units) << c.name;
    }
}

TEST(H264UnitScannerTest, GivesUpAtTheScanLimit) {
    Bytes data = IdrMb0;
    data.resize(H264UnitScanner::ScanLimit + 100, 0x55);
    const Bytes next = IdrMb1;
    // This start code lies 100 bytes beyond the limit, so the scan must stop without seeing it.
    data.insert(data.end(), next.begin(), next.end());
    EXPECT_EQ(H264UnitScanner::nextUnitLength(data.data(), uint32_t(data.size())),
              H264UnitScanner::ScanLimit - 3);
}

TEST(H264UnitScannerTest, ReadsUnsignedExpGolombCodes) {
    // Codes are left-aligned in the word. 0x38000000 starts with 00111: two zeros, then 7, less 1
    // gives 6. With 31 leading zeros the code cannot fit in 32 bits and reads as 0xFFFF.
    const std::pair<uint32_t, uint32_t> codes[] = {
        {0x80000000u, 0}, {0x40000000u, 1},     {0x60000000u, 2},     {0x20000000u, 3},
        {0x38000000u, 6}, {0x00010000u, 32767}, {0x0001FFFFu, 65534}, {0x00000001u, 0xFFFFu},
    };
    for (const auto& [word, value] : codes) {
        EXPECT_EQ(H264UnitScanner::unsignedExpGolomb(word), value) << std::hex << word;
    }
}

} // namespace
