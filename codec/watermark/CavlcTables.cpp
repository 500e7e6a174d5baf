/*
 * Reads the H.264 CAVLC code words that describe a residual block: how many coefficients it has,
 * how many zeros lie among them and how those zeros are spread. Apart from the 6-bit form in
 * coeffToken, a method picks a table row from its context and lets decodeCode read bits until
 * length and value match an entry, whose index is the result. A block needs coeffToken first, then
 * totalZeros, then runBefore, since each result helps to select the next row. False means that no
 * code word fits, a count is out of range or the data ran out.
 */
#include "codec/watermark/CavlcTables.h"

#include "codec/watermark/SyntaxReader.h"

namespace {
// coeff_token code lengths and values, index 4 x TotalCoeff + TrailingOnes, for 0 <= nC < 2, 2 <= nC < 4 and
// 4 <= nC < 8 (a length of 0 marks no code word).
constexpr uint8_t CoeffTokenLength[3][68] = {
    {1,  0,  0,  0,  6,  2,  0,  0,  8,  6,  3,  0,  9,  8,  7,  5,  10, 9,  8,  6,  11, 10, 9,
     7,  13, 11, 10, 8,  13, 13, 11, 9,  13, 13, 13, 10, 14, 14, 13, 11, 14, 14, 14, 13, 15, 15,
     14, 14, 15, 15, 15, 14, 16, 15, 15, 15, 16, 16, 16, 15, 16, 16, 16, 16, 16, 16, 16, 16},
    {2,  0,  0,  0,  6,  2,  0,  0,  6,  5,  3,  0,  7,  6,  6,  4,  8,  6,  6,  4,  8,  7,  7,
     5,  9,  8,  8,  6,  11, 9,  9,  6,  11, 11, 11, 7,  12, 11, 11, 9,  12, 12, 12, 11, 12, 12,
     12, 11, 13, 13, 13, 12, 13, 13, 13, 13, 13, 14, 13, 13, 14, 14, 14, 13, 14, 14, 14, 14},
    {4, 0, 0, 0, 6, 4, 0,  0, 6, 5, 4,  0,  6,  5,  5,  4,  7,  5,  5,  4,  7,  5, 5,
     4, 7, 6, 6, 4, 7, 6,  6, 4, 8, 7,  7,  5,  8,  8,  7,  6,  9,  8,  8,  7,  9, 9,
     8, 8, 9, 9, 9, 8, 10, 9, 9, 9, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
};
// Length and value must match together, as one value serves many words: in the first table the
// value 1 is index 0 at one bit and index 5 at two bits. Leading zeros show only in the length.
constexpr uint8_t CoeffTokenCode[3][68] = {
    {1, 0,  0,  0,  5,  1,  0,  0, 7, 4,  1,  0,  7,  6,  5,  3,  7, 6,  5,  3,  7,  6,  5,
     4, 15, 6,  5,  4,  11, 14, 5, 4, 8,  10, 13, 4,  15, 14, 9,  4, 11, 10, 13, 12, 15, 14,
     9, 12, 11, 10, 13, 8,  15, 1, 9, 12, 11, 14, 13, 8,  7,  10, 9, 12, 4,  6,  5,  8},
    {3, 0, 0,  0,  11, 2,  0,  0,  7, 7,  3,  0,  7, 10, 9,  5, 7,  6,  5,  4,  4,  6, 5,
     6, 7, 6,  5,  8,  15, 6,  5,  4, 11, 14, 13, 4, 15, 10, 9, 4,  11, 14, 13, 12, 8, 10,
     9, 8, 15, 14, 13, 12, 11, 10, 9, 12, 7,  11, 6, 8,  9,  8, 10, 1,  7,  6,  5,  4},
    {15, 0,  0,  0,  15, 14, 0,  0, 11, 15, 13, 0,  8,  12, 14, 12, 15, 10, 11, 11, 11, 8,  9,
     10, 9,  14, 13, 9,  8,  10, 9, 8,  15, 14, 13, 13, 11, 14, 10, 12, 15, 10, 13, 12, 11, 14,
     9,  12, 8,  10, 13, 8,  13, 7, 9,  12, 9,  12, 11, 10, 5,  8,  7,  6,  1,  4,  3,  2},
};
// coeff_token of chroma DC (nC = -1), index 4 x TotalCoeff + TrailingOnes.
constexpr uint8_t ChromaDcTokenLength[20] = {2, 0, 0, 0, 6, 1, 0, 0, 6, 6, 3, 0, 6, 7, 7, 6, 6, 8, 8, 7};
constexpr uint8_t ChromaDcTokenCode[20] = {1, 0, 0, 0, 7, 1, 0, 0, 4, 6, 1, 0, 3, 3, 2, 5, 2, 3, 2, 0};

// total_zeros of 4x4 blocks by TotalCoeff 1 ... 15, index total_zeros.
constexpr uint8_t TotalZerosLength[15][16] = {
    {1, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 9},
    {3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 6, 6, 6, 6},
    {4, 3, 3, 3, 4, 4, 3, 3, 4, 5, 5, 6, 5, 6},
    {5, 3, 4, 4, 3, 3, 3, 4, 3, 4, 5, 5, 5},
    {4, 4, 4, 3, 3, 3, 3, 3, 4, 5, 4, 5},
    {6, 5, 3, 3, 3, 3, 3, 3, 4, 3, 6},
    {6, 5, 3, 3, 3, 2, 3, 4, 3, 6},
    {6, 4, 5, 3, 2, 2, 3, 3, 6},
    {6, 6, 4, 2, 2, 3, 2, 5},
    {5, 5, 3, 2, 2, 2, 4},
    {4, 4, 3, 3, 1, 3},
    {4, 4, 2, 1, 3},
    {3, 3, 1, 2},
    {2, 2, 1},
    {1, 1},
};
// Rows shorten as TotalCoeff grows, because n coefficients leave room for at most 16 - n zeros.
// The unfilled tail of a row is 0, and a length of 0 never matches. The last row has just the
// words 0 and 1.
constexpr uint8_t TotalZerosCode[15][16] = {
    {1, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 1},
    {7, 6, 5, 4, 3, 5, 4, 3, 2, 3, 2, 3, 2, 1, 0},
    {5, 7, 6, 5, 4, 3, 4, 3, 2, 3, 2, 1, 1, 0},
    {3, 7, 5, 4, 6, 5, 4, 3, 3, 2, 2, 1, 0},
    {5, 4, 3, 7, 6, 5, 4, 3, 2, 1, 1, 0},
    {1, 1, 7, 6, 5, 4, 3, 2, 1, 1, 0},
    {1, 1, 5, 4, 3, 3, 2, 1, 1, 0},
    {1, 1, 1, 3, 3, 2, 2, 1, 0},
    {1, 0, 1, 3, 2, 1, 1, 1},
    {1, 0, 1, 3, 2, 1, 1},
    {0, 1, 1, 2, 1, 3},
    {0, 1, 1, 1, 1},
    {0, 1, 1, 1},
    {0, 1, 1},
    {0, 1},
};
// total_zeros of chroma DC (4:2:0) by TotalCoeff 1 ... 3.
constexpr uint8_t ChromaDcZerosLength[3][4] = {{1, 2, 3, 3}, {1, 2, 2, 0}, {1, 1, 0, 0}};
constexpr uint8_t ChromaDcZerosCode[3][4] = {{1, 1, 1, 0}, {1, 1, 0, 0}, {1, 0, 0, 0}};

// run_before by zerosLeft 1 ... 6 and above 6, index run_before.
constexpr uint8_t RunLength[7][16] = {
    {1, 1},
    {1, 2, 2},
    {2, 2, 2, 2},
    {2, 2, 2, 3, 3},
    {2, 2, 3, 3, 3, 3},
    {2, 3, 3, 3, 3, 3, 3},
    {3, 3, 3, 3, 3, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11},
};
// With 3 zeros left, 11 is a run of 0 and 00 a run of 3. Above 6, runs from 7 on are zeros closed
// by a 1: 0001 is 7 and 00000000001 is 14.
constexpr uint8_t RunCode[7][16] = {
    {1, 0},
    {1, 1, 0},
    {3, 2, 1, 0},
    {3, 2, 1, 1, 0},
    {3, 2, 3, 2, 1, 0},
    {3, 0, 1, 3, 2, 5, 4},
    {7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

constexpr int32_t MaxCodeLength = 16;

// Reads bits until they form a code word of the table (lengths of 0 are not code words); the index found.
bool decodeCode(SyntaxReader& reader, const uint8_t* lengths, const uint8_t* codes, int32_t entries,
                int32_t& index) {
    uint32_t bits = 0;
    for (int32_t length = 1; length <= MaxCodeLength; ++length) {
        bits = (bits << 1) | reader.bits().readBit();
        // Tested before the match, so a word is not accepted once the reader reports the end.
        if (reader.endOfData()) {
            return false;
        }
        // No code word is the beginning of a longer one in the same row, so the first match is
        // final and exactly its bits have been read.
        for (int32_t i = 0; i < entries; ++i) {
            if (lengths[i] == length && codes[i] == bits) {
                index = i;
                reader.logCode(i, length);
                return true;
            }
        }
    }
    return false;
}
} // namespace

bool CavlcTables::coeffToken(SyntaxReader& reader, int32_t nC, CoeffToken& token) {
    int32_t index = 0;
    if (nC == -1) {
        if (!decodeCode(reader, ChromaDcTokenLength, ChromaDcTokenCode, 20, index)) {
            return false;
        }
    } else if (nC >= 8) {
        // Six bits: TotalCoeff - 1 in the top four, TrailingOnes in the bottom two; 000011 for no
        // coefficient.
        const uint32_t bits = reader.bits().readBits(6);
        if (reader.endOfData()) {
            return false;
        }
        // By the general rule 000011 would be 1 coefficient with 3 trailing ones, which cannot
        // occur, so the word is free to mean none. 000101 gives 2 coefficients with 1 trailing
        // one.
        if (bits == 3) {
            token = CoeffToken{0, 0};
        } else {
            token = CoeffToken{static_cast<int32_t>(bits >> 2) + 1, static_cast<int32_t>(bits & 3)};
            // Refuses words such as 000010, which would be 1 coefficient with 2 trailing ones.
            if (token.trailingOnes > token.totalCoeff) {
                return false;
            }
        }
        reader.logCode(4 * token.totalCoeff + token.trailingOnes, 6);
        return true;
    } else {
        const int32_t table = nC < 2 ? 0 : (nC < 4 ? 1 : 2);
        if (!decodeCode(reader, CoeffTokenLength[table], CoeffTokenCode[table], 68, index)) {
            return false;
        }
    }
    // Index 13 is 3 coefficients, 1 of them a trailing one.
    token = CoeffToken{index / 4, index % 4};
    return true;
}

bool CavlcTables::totalZeros(SyntaxReader& reader, int32_t totalCoeff, int32_t maxCoeff, int32_t& zeros) {
    // maxCoeff serves only to tell chroma DC, with its 4 coefficients, from other blocks. An empty
    // or full block has no total_zeros word, so a count of 0, or of 4 here and 16 below, answers
    // false without reading a bit.
    if (maxCoeff == 4) {
        return totalCoeff >= 1 && totalCoeff <= 3 &&
               decodeCode(reader, ChromaDcZerosLength[totalCoeff - 1], ChromaDcZerosCode[totalCoeff - 1], 4,
                          zeros);
    }
    return totalCoeff >= 1 && totalCoeff <= 15 &&
           decodeCode(reader, TotalZerosLength[totalCoeff - 1], TotalZerosCode[totalCoeff - 1], 16, zeros);
}

bool CavlcTables::runBefore(SyntaxReader& reader, int32_t zerosLeft, int32_t& run) {
    // zerosLeft 3 uses row 2, and 7 or more share row 6. For 0 the test below stops before the row
    // is touched, and no bit is read.
    const int32_t table = zerosLeft > 6 ? 6 : zerosLeft - 1;
    return zerosLeft >= 1 && decodeCode(reader, RunLength[table], RunCode[table], 16, run);
}
