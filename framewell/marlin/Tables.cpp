/*
 * Expands compact code lists into flat look-up tables, so that a decoder can peek a fixed number
 * of bits and get value and code length from one entry. The block is cleared first, which leaves
 * length 0, the invalid mark, wherever no code lands. Codes written as strings are turned into a
 * number and a length; coefficient codes are stored as numbers, and their last, run and level
 * follow from their place in the list. Both kinds end in fill, which repeats an entry for each
 * possible value of the bits after the code.
 */
#include "Tables.h"

#include <cstring>

namespace marlin {

namespace {

constexpr uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
constexpr uint8_t kAlternateHorizontal[64] = {0,  1,  2,  3,  8,  9,  16, 17, 10, 11, 4,  5,  6,  7,  15, 14,
                                              13, 12, 19, 18, 24, 25, 32, 33, 26, 27, 20, 21, 22, 23, 28, 29,
                                              30, 31, 34, 35, 40, 41, 48, 49, 42, 43, 36, 37, 38, 39, 44, 45,
                                              46, 47, 50, 51, 56, 57, 58, 59, 52, 53, 54, 55, 60, 61, 62, 63};
constexpr uint8_t kAlternateVertical[64] = {0,  8,  16, 24, 1,  9,  2,  10, 17, 25, 32, 40, 48, 56, 57, 49,
                                            41, 33, 26, 18, 3,  11, 4,  12, 19, 27, 34, 42, 50, 58, 35, 43,
                                            51, 59, 20, 28, 5,  13, 6,  14, 21, 29, 36, 44, 52, 60, 37, 45,
                                            53, 61, 22, 30, 7,  15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63};
constexpr uint8_t kDefaultIntraMatrix[64] = {
    8,  17, 18, 19, 21, 23, 25, 27, 17, 18, 19, 21, 23, 25, 27, 28, 20, 21, 22, 23, 24, 26,
    28, 30, 21, 22, 23, 24, 26, 28, 30, 32, 22, 23, 24, 26, 28, 30, 32, 35, 23, 24, 26, 28,
    30, 32, 35, 38, 25, 26, 28, 30, 32, 35, 38, 41, 27, 28, 30, 32, 35, 38, 41, 45};
constexpr uint8_t kDefaultInterMatrix[64] = {
    16, 17, 18, 19, 20, 21, 22, 23, 17, 18, 19, 20, 21, 22, 23, 24, 18, 19, 20, 21, 22, 23,
    24, 25, 19, 20, 21, 22, 23, 24, 26, 27, 20, 21, 22, 23, 25, 26, 27, 28, 21, 22, 23, 24,
    26, 27, 28, 30, 22, 23, 24, 26, 27, 28, 30, 31, 23, 24, 25, 27, 28, 30, 31, 33};

// A code written as the characters 0 and 1 in stream order. Leading zeros are part of the code, so
// the string's length matters as well as its number.
struct Code {
    const char* bits;
    uint16_t value;
};

// Macroblock type and chroma pattern (mode * 4 + pattern).
constexpr Code kMcbpcI[] = {{"1", 12},      {"001", 13},    {"010", 14},    {"011", 15},
                            {"0001", 16},   {"000001", 17}, {"000010", 18}, {"000011", 19},
                            {"000000001", kMcbpcStuffing}};
// A value of 17 is mode 4 with chroma pattern 1. The largest real value is 19, so the stuffing
// value 0xFF cannot be taken for a macroblock type.
constexpr Code kMcbpcP[] = {
    {"1", 0},           {"0011", 1},       {"0010", 2},         {"000101", 3},       {"011", 4},
    {"0000111", 5},     {"0000110", 6},    {"000000101", 7},    {"010", 8},          {"0000101", 9},
    {"0000100", 10},    {"00000101", 11},  {"00011", 12},       {"00000100", 13},    {"00000011", 14},
    {"0000011", 15},    {"000100", 16},    {"000000100", 17},   {"000000011", 18},   {"000000010", 19},
    {"000000001", kMcbpcStuffing}};
// Luma pattern of intra macroblocks (inter ones use 15 minus it).
constexpr Code kCbpy[] = {{"0011", 0},  {"00101", 1}, {"00100", 2}, {"1001", 3},   {"00011", 4}, {"0111", 5},
                          {"000010", 6}, {"1011", 7}, {"00010", 8}, {"000011", 9}, {"0101", 10}, {"1010", 11},
                          {"0100", 12}, {"1000", 13}, {"0110", 14}, {"11", 15}};
// Motion codes 0..32 without their sign bit (1 negative).
constexpr const char* kMotionCode[33] = {
    "1",          "01",         "001",        "0001",        "000011",       "0000101",    "0000100",
    "0000011",    "000001011",  "000001010",  "000001001",   "0000010001",   "0000010000", "0000001111",
    "0000001110", "0000001101", "0000001100", "0000001011",  "0000001010",   "0000001001", "0000001000",
    "0000000111", "0000000110", "0000000101", "0000000100",  "00000000111",  "00000000110", "00000000101",
    "00000000100", "00000000011", "00000000010", "000000000011", "000000000010"};
// The index is the size the code stands for. The longest code here has 11 bits and the longest
// chroma one 12, which is why kDcBits is 12.
constexpr const char* kDcSizeLuma[13] = {"011",      "11",        "10",         "010",        "001",
                                         "0001",     "00001",     "000001",     "0000001",    "00000001",
                                         "000000001", "0000000001", "00000000001"};
constexpr const char* kDcSizeChroma[13] = {"11",        "10",         "01",          "001",      "0001",
                                           "00001",     "000001",     "0000001",     "00000001", "000000001",
                                           "0000000001", "00000000001", "000000000001"};

// Coefficient codes without the sign bit, grouped by (last, run) with levels 1, 2, ... in order.
struct CoefficientCode {
    // Right-aligned, without its leading zeros; the length restores them.
    uint16_t code;
    uint8_t length;
};
constexpr CoefficientCode kInterCodes[102] = {
    {0x2, 2},   {0xf, 4},   {0x15, 6},  {0x17, 7},  {0x1f, 8},  {0x25, 9},  {0x24, 9},  {0x21, 10}, {0x20, 10},
    {0x7, 11},  {0x6, 11},  {0x20, 11}, {0x6, 3},   {0x14, 6},  {0x1e, 8},  {0xf, 10},  {0x21, 11}, {0x50, 12},
    {0xe, 4},   {0x1d, 8},  {0xe, 10},  {0x51, 12}, {0xd, 5},   {0x23, 9},  {0xd, 10},  {0xc, 5},   {0x22, 9},
    {0x52, 12}, {0xb, 5},   {0xc, 10},  {0x53, 12}, {0x13, 6},  {0xb, 10},  {0x54, 12}, {0x12, 6},  {0xa, 10},
    {0x11, 6},  {0x9, 10},  {0x10, 6},  {0x8, 10},  {0x16, 7},  {0x55, 12}, {0x15, 7},  {0x14, 7},  {0x1c, 8},
    {0x1b, 8},  {0x21, 9},  {0x20, 9},  {0x1f, 9},  {0x1e, 9},  {0x1d, 9},  {0x1c, 9},  {0x1b, 9},  {0x1a, 9},
    {0x22, 11}, {0x23, 11}, {0x56, 12}, {0x57, 12}, {0x7, 4},   {0x19, 9},  {0x5, 11},  {0xf, 6},   {0x4, 11},
    {0xe, 6},   {0xd, 6},   {0xc, 6},   {0x13, 7},  {0x12, 7},  {0x11, 7},  {0x10, 7},  {0x1a, 8},  {0x19, 8},
    {0x18, 8},  {0x17, 8},  {0x16, 8},  {0x15, 8},  {0x14, 8},  {0x13, 8},  {0x18, 9},  {0x17, 9},  {0x16, 9},
    {0x15, 9},  {0x14, 9},  {0x13, 9},  {0x12, 9},  {0x11, 9},  {0x7, 10},  {0x6, 10},  {0x5, 10},  {0x4, 10},
    {0x24, 11}, {0x25, 11}, {0x26, 11}, {0x27, 11}, {0x58, 12}, {0x59, 12}, {0x5a, 12}, {0x5b, 12}, {0x5c, 12},
    {0x5d, 12}, {0x5e, 12}, {0x5f, 12}};
// Entry [last][run] is the number of levels that have a code, and a 0 or the end of the row stops
// the runs. The entries add up to 102 (58 for last 0, 44 for last 1) and must keep matching the
// code list. The first 12 codes are run 0, levels 1 to 12, so code 12, {0x6, 3}, is run 1, level
// 1.
constexpr uint8_t kInterGroups[2][41] = {
    {12, 6, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
     1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
constexpr CoefficientCode kIntraCodes[102] = {
    {0x2, 2},   {0x6, 3},   {0xf, 4},   {0xd, 5},   {0xc, 5},   {0x15, 6},  {0x13, 6},  {0x12, 6},  {0x17, 7},
    {0x1f, 8},  {0x1e, 8},  {0x1d, 8},  {0x25, 9},  {0x24, 9},  {0x23, 9},  {0x21, 9},  {0x21, 10}, {0x20, 10},
    {0xf, 10},  {0xe, 10},  {0x7, 11},  {0x6, 11},  {0x20, 11}, {0x21, 11}, {0x50, 12}, {0x51, 12}, {0x52, 12},
    {0xe, 4},   {0x14, 6},  {0x16, 7},  {0x1c, 8},  {0x20, 9},  {0x1f, 9},  {0xd, 10},  {0x22, 11}, {0x53, 12},
    {0x55, 12}, {0xb, 5},   {0x15, 7},  {0x1e, 9},  {0xc, 10},  {0x56, 12}, {0x11, 6},  {0x1b, 8},  {0x1d, 9},
    {0xb, 10},  {0x10, 6},  {0x22, 9},  {0xa, 10},  {0xd, 6},   {0x1c, 9},  {0x8, 10},  {0x12, 7},  {0x1b, 9},
    {0x54, 12}, {0x14, 7},  {0x1a, 9},  {0x57, 12}, {0x19, 8},  {0x9, 10},  {0x18, 8},  {0x23, 11}, {0x17, 8},
    {0x19, 9},  {0x18, 9},  {0x7, 10},  {0x58, 12}, {0x7, 4},   {0xc, 6},   {0x16, 8},  {0x17, 9},  {0x6, 10},
    {0x5, 11},  {0x4, 11},  {0x59, 12}, {0xf, 6},   {0x16, 9},  {0x5, 10},  {0xe, 6},   {0x4, 10},  {0x11, 7},
    {0x24, 11}, {0x10, 7},  {0x25, 11}, {0x13, 7},  {0x5a, 12}, {0x15, 8},  {0x5b, 12}, {0x14, 8},  {0x13, 8},
    {0x1a, 8},  {0x15, 9},  {0x14, 9},  {0x13, 9},  {0x12, 9},  {0x11, 9},  {0x26, 11}, {0x27, 11}, {0x5c, 12},
    {0x5d, 12}, {0x5e, 12}, {0x5f, 12}};
// Here the split is 67 codes for last 0 and 35 for last 1, so the code at index 67, {0x7, 4}, is
// last 1, run 0, level 1.
constexpr uint8_t kIntraGroups[2][41] = {
    {27, 10, 5, 4, 3, 3, 3, 3, 2, 2, 1, 1, 1, 1, 1},
    {8, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
// Seven bits, 0000011. No sign bit belongs to it, so its length is stored as it is.
constexpr CoefficientCode kEscape = {0x3, 7};

int lengthOf(const char* bits) {
    return int(std::strlen(bits));
}

// Reads the string as a binary number: "0101" gives 5. "101" would give 5 too, so callers pass the
// length along with it.
uint32_t valueOf(const char* bits) {
    uint32_t value = 0;
    for (; *bits != 0; ++bits)
        value = value * 2 + uint32_t(*bits - '0');
    return value;
}

// Fills every entry of a table of `bits` index bits that starts with the code.
template <typename Entry, typename Make>
void fill(Entry* table, int bits, uint32_t code, int length, Make make) {
    // The code takes the top bits of the index and the rest run through all values. In a 6-bit
    // table "1001" starts at 9 << 2 = 36 and fills entries 36 to 39. The length must not exceed
    // the table's bits, or the shift count turns negative.
    uint32_t first = code << (bits - length), count = 1u << (bits - length);
    for (uint32_t i = 0; i < count; ++i)
        table[first + i] = make();
}

template <std::size_t N>
void fillCodes(Vlc* table, int bits, const Code (&codes)[N]) {
    for (const Code& code : codes) {
        int length = lengthOf(code.bits);
        // The length must fit the 4-bit field and the value the 12-bit field of Vlc.
        fill(table, bits, valueOf(code.bits), length, [&] { return Vlc{code.value, uint8_t(length)}; });
    }
}

void fillCoefficients(Tables& tables, int intra, const CoefficientCode (&codes)[102],
                      const uint8_t (&groups)[2][41]) {
    Coefficient* table = tables.coefficient[intra];
    // Runs on through both last groups without a reset, which ties the order of the three loops to
    // the order of the code list.
    int index = 0;
    for (int last = 0; last < 2; ++last)
        for (int run = 0; run < 41 && groups[last][run] != 0; ++run)
            for (int level = 1; level <= groups[last][run]; ++level, ++index) {
                const CoefficientCode& code = codes[index];
                fill(table, kCoefficientBits, code.code, code.length, [&] {
                    // The sign bit comes after the code and is not part of the index, but the
                    // stored length counts it. A 12-bit code therefore has length 13, one more
                    // than the bits that index the table.
                    return Coefficient{uint8_t(code.length + 1), uint8_t(last), uint8_t(run), uint8_t(level)};
                });
                // Levels rise within a run, so the last write leaves the largest.
                tables.maxLevel[intra][last][run] = uint8_t(level);
                // Relies on the cleared table: a run of 0 is not written, so 0 stands both for a
                // longest run of 0 and for a level without a code.
                if (run > tables.maxRun[intra][last][level])
                    tables.maxRun[intra][last][level] = uint8_t(run);
            }
    // Level 0 marks the escape; the coded levels start at 1, so the two cannot be confused.
    fill(table, kCoefficientBits, kEscape.code, kEscape.length,
         [] { return Coefficient{uint8_t(kEscape.length), 0, 0, 0}; });
}

} // namespace

void buildTables(Tables& tables) {
    // Must come before the fills: it makes uncovered indices invalid and gives the longest-run
    // search its starting zeros.
    std::memset(&tables, 0, sizeof tables);
    std::memcpy(tables.zigzag, kZigzag, 64);
    std::memcpy(tables.alternateHorizontal, kAlternateHorizontal, 64);
    std::memcpy(tables.alternateVertical, kAlternateVertical, 64);
    std::memcpy(tables.defaultIntraMatrix, kDefaultIntraMatrix, 64);
    std::memcpy(tables.defaultInterMatrix, kDefaultInterMatrix, 64);
    fillCodes(tables.mcbpcI, kMcbpcBits, kMcbpcI);
    fillCodes(tables.mcbpcP, kMcbpcBits, kMcbpcP);
    fillCodes(tables.cbpy, kCbpyBits, kCbpy);
    for (int code = 0; code <= 32; ++code) {
        int length = lengthOf(kMotionCode[code]);
        uint32_t bits = valueOf(kMotionCode[code]);
        // Motion code 0 has no sign bit: the single bit 1 means no difference, stored as 32.
        if (code == 0) {
            fill(tables.mvd, kMvdBits, bits, length, [] { return Vlc{32, 1}; });
            continue;
        }
        // The sign joins the code as its lowest bit, so one look-up gives a signed motion code.
        // Code 1, "01", with sign 1 becomes 011 and stores 32 - 1 = 31 with length 3. Adding 32
        // keeps -32 to 32 non-negative in the unsigned field, and the longest code, 12 bits plus
        // sign, fills the 13-bit index.
        for (int sign = 0; sign < 2; ++sign)
            fill(tables.mvd, kMvdBits, bits * 2 + uint32_t(sign), length + 1,
                 [&] { return Vlc{uint16_t(32 + (sign ? -code : code)), uint8_t(length + 1)}; });
    }
    for (int size = 0; size <= 12; ++size) {
        const char* luma = kDcSizeLuma[size];
        const char* chroma = kDcSizeChroma[size];
        fill(tables.dcSize[0], kDcBits, valueOf(luma), lengthOf(luma),
             [&] { return Vlc{uint16_t(size), uint8_t(lengthOf(luma))}; });
        fill(tables.dcSize[1], kDcBits, valueOf(chroma), lengthOf(chroma),
             [&] { return Vlc{uint16_t(size), uint8_t(lengthOf(chroma))}; });
    }
    // The second argument is the table's first index: 0 for inter, 1 for intra.
    fillCoefficients(tables, 0, kInterCodes, kInterGroups);
    fillCoefficients(tables, 1, kIntraCodes, kIntraGroups);
}

} // namespace marlin
