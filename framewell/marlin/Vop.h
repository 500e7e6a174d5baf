#pragma once

#include "Blocks.h"
#include "State.h"

namespace marlin {

// The macroblocks of one VOP, decoded into `current` from the references.
class VopDecoder {
public:
    VopDecoder(State& state, const Tables& tables, Reader& reader, Picture& current, const Picture& past,
               const Picture& future);

    // I- and P-VOPs (the macroblock information of `state` becomes this VOP's).
    void decodeIntraOrPredicted();
    // B-VOPs, predicted from the past and future references.
    void decodeBidirectional();
    // An uncoded VOP: the past reference repeated, every macroblock not coded.
    void repeatPast();

private:
    struct Vector {
        int x = 0, y = 0;
    };

    bool startCodeFollows() const;
    // A video packet header at the reader: the packet's first macroblock and quantiser are taken.
    void resynchronise(int& position);
    bool readVector(Vector& vector, int fcode, Vector predictor);
    Vector predictor(int mbx, int mby, int block) const;
    bool intraMacroblock(int mbx, int mby, int cbp, bool acPrediction, bool dctField);
    bool residual(int mbx, int mby, int cbp, bool dctField);
    void skipped(int mbx, int mby);
    void predictFrame(const Picture& reference, int mbx, int mby, const Vector* vectors, bool four,
                      int roundingType, bool intoScratch);
    void predictFields(const Picture& reference, int mbx, int mby, const Vector* vectors, const int* fields,
                       int roundingType, bool intoScratch);
    void averageScratch(int mbx, int mby);
    // Vector predictors of a B-VOP row, per field (frame units); frame vectors use the first.
    struct Predictors {
        Vector forward[2], backward[2];
    };
    bool bidirectionalMacroblock(int mbx, int mby, Predictors& predictors);
    bool direct(int mbx, int mby, bool deltaCoded, int cbp, bool dctField);
    uint8_t* pixels(int plane, int x, int y) const;
    // Where block b (0..5) of a macroblock goes, and the row stride there.
    uint8_t* blockAt(int mbx, int mby, int b, bool dctField, int& stride) const;

    State& _s;
    const Tables& _t;
    BitReader& _bits;
    int16_t* _block;
    Picture& _current;
    const Picture& _past;
    const Picture& _future;
    BlockDecoder _blocks;
    int _quantiser;
    // The second prediction of a bidirectional macroblock: 16x16 luma, then 8x8 Cb and Cr.
    alignas(16) uint8_t _scratch[16 * 16 + 2 * 8 * 8];
};

} // namespace marlin
