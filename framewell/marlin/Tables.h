#pragma once

#include <cstdint>

namespace marlin {

// One entry of a flat VLC look-up table indexed by the next `bits` bits: length 0 marks an
// invalid code.
struct Vlc {
    uint16_t value : 12;
    uint16_t length : 4;
};

// Coefficient VLC entry: last, run and level of the code, or the escape.
struct Coefficient {
    uint16_t length : 4; // 0 invalid
    uint16_t last : 1;
    uint16_t run : 6;
    uint16_t level : 5; // 0 for the escape
};
static_assert(sizeof(Vlc) == 2 && sizeof(Coefficient) == 2);

constexpr int kMcbpcBits = 9, kCbpyBits = 6, kMvdBits = 13, kDcBits = 12, kCoefficientBits = 12;
constexpr uint16_t kMcbpcStuffing = 0xFF;

// The constant tables, built into the caller's tables block at creation.
struct Tables {
    uint8_t zigzag[64], alternateHorizontal[64], alternateVertical[64];
    uint8_t defaultIntraMatrix[64], defaultInterMatrix[64]; // raster order
    Vlc mcbpcI[1 << kMcbpcBits], mcbpcP[1 << kMcbpcBits]; // value: mode * 4 + chroma pattern
    Vlc cbpy[1 << kCbpyBits];                              // value: the intra pattern
    Vlc mvd[1 << kMvdBits];                                // value: motion code + 32
    Vlc dcSize[2][1 << kDcBits];                           // luma, chroma
    Coefficient coefficient[2][1 << kCoefficientBits];     // inter, intra
    uint8_t maxLevel[2][2][64];                            // [intra][last][run]
    uint8_t maxRun[2][2][64];                              // [intra][last][level]
};

void buildTables(Tables& tables);

} // namespace marlin
