#pragma once

#include <cstdint>

class SyntaxReader;

// The CAVLC code tables of H.264 (4:2:0) and their decoding, bit by bit. Each decoded code word is logged
// as one entry; false when the bits match no code word of the table.
class CavlcTables {
public:
    struct CoeffToken {
        int32_t totalCoeff;
        int32_t trailingOnes;
    };

    // coeff_token for the context nC (-1: chroma DC).
    static bool coeffToken(SyntaxReader& reader, int32_t nC, CoeffToken& token);
    // total_zeros for a block with totalCoeff coefficients of at most maxCoeff (4 for chroma DC).
    static bool totalZeros(SyntaxReader& reader, int32_t totalCoeff, int32_t maxCoeff, int32_t& zeros);
    // run_before with zerosLeft zeros left.
    static bool runBefore(SyntaxReader& reader, int32_t zerosLeft, int32_t& run);
};
