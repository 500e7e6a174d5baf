#pragma once

#include <cstdint>

#include "codec/watermark/MacroblockStore.h"

class SyntaxReader;
struct SliceHeader;

// Parses the CAVLC slice data of a P or I slice (4:2:0, frame macroblocks) into the macroblock store:
// skip runs, macroblock types, prediction, coded block patterns, quantiser deltas and every residual block.
class SliceDataParser {
public:
    enum class Outcome {
        // The data ended at the slice's trailing bits.
        Complete,
        // A syntax element could not be read; the macroblocks before it stay in the store.
        Abandoned,
        // The data ran out.
        OutOfData,
    };

    SliceDataParser(SyntaxReader& reader, MacroblockStore& store, const SliceHeader& header)
        : _reader(reader), _store(store), _header(header) {}

    Outcome parse();
    // Macroblocks read, skipped ones included.
    uint32_t macroblocks() const { return _macroblocks; }

private:
    bool macroblockLayer(uint32_t address);
    bool macroblockPrediction(MacroblockRecord& mb, int32_t partitions);
    bool subMacroblockPrediction(bool refIdxZero);
    bool codedBlockPattern(MacroblockRecord& mb);
    bool residual(uint32_t address, MacroblockRecord& mb);
    bool residualBlock(BlockRecord& block, int32_t nC, int32_t maxCoeff);
    bool levels(int32_t totalCoeff, int32_t trailingOnes, BlockRecord& block);
    int32_t lumaContext(uint32_t address, const MacroblockRecord& mb, int32_t block) const;
    int32_t chromaContext(uint32_t address, const MacroblockRecord& mb, int32_t component,
                          int32_t block) const;

    SyntaxReader& _reader;
    MacroblockStore& _store;
    const SliceHeader& _header;
    uint32_t _macroblocks = 0;
};
