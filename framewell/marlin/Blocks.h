#pragma once

#include "State.h"

namespace marlin {

// Coefficient decoding, intra prediction and inverse quantisation of one 8x8 block.
class BlockDecoder {
public:
    BlockDecoder(State& state, const Tables& tables, BitReader& bits) : _s(state), _t(tables), _bits(bits) {}

    // An intra block of macroblock (mbx, mby), block 0..5, into `block` (raster order, dequantised);
    // `coded` when its coefficients follow the DC. False on an invalid code.
    bool intra(int16_t* block, int mbx, int mby, int index, int quantiser, bool acPrediction, bool dcVlc,
               bool coded);
    // A coded inter block, dequantised. False on an invalid code.
    bool inter(int16_t* block, int quantiser);
    // The prediction entries of a non-intra macroblock become "not intra".
    void resetPrediction(int mbx, int mby);

private:
    // Run-level coefficients from scan position `start`, each handed to place(position, level);
    // false on an invalid code.
    template <typename Place>
    bool coefficients(int start, const uint8_t* scan, int intra, Place place);
    BlockPrediction& entry(int mbx, int mby, int index, int dx, int dy);

    State& _s;
    const Tables& _t;
    BitReader& _bits;
};

int dcScaler(int index, int quantiser);

} // namespace marlin
