#pragma once

#include <cstdint>
#include <vector>

// What the parser keeps of one CAVLC residual block: its counts and the log entries of its code words.
struct BlockRecord {
    uint8_t totalCoeff = 0;
    uint8_t trailingOnes = 0;
    uint8_t totalZeros = 0;
    int32_t coeffTokenEntry = 0;
    int32_t totalZerosEntry = 0;
    // The sign bits of the trailing ones, in the order coded.
    int32_t signEntries[3] = {0, 0, 0};
};

// One macroblock of the slice being parsed.
struct MacroblockRecord {
    // Read in the current slice (coded or skipped).
    bool parsed = false;
    bool skipped = false;
    bool pcm = false;
    bool intra = false;
    bool intra16x16 = false;
    // mb_type as coded in its slice.
    uint32_t mbType = 0;
    uint8_t cbpLuma = 0;
    uint8_t cbpChroma = 0;
    int32_t qpDelta = 0;
    // The sixteen 4x4 luma blocks in coding order (the AC blocks of an Intra 16x16 macroblock).
    BlockRecord luma[16];
    BlockRecord lumaDc;
    BlockRecord chromaDc[2];
    BlockRecord chromaAc[2][4];
};

// One record per macroblock of the picture, made for each sequence parameter set and cleared per slice.
class MacroblockStore {
public:
    void allocate(uint32_t widthInMbs, uint32_t heightInMbs);
    void release();
    void clear();
    bool allocated() const { return !_records.empty(); }

    uint32_t size() const { return static_cast<uint32_t>(_records.size()); }
    uint32_t widthInMbs() const { return _widthInMbs; }
    uint32_t heightInMbs() const { return _widthInMbs != 0 ? size() / _widthInMbs : 0; }
    MacroblockRecord& at(uint32_t address) { return _records[address]; }
    const MacroblockRecord& at(uint32_t address) const { return _records[address]; }

    // The left and upper neighbours of a macroblock when they were read in this slice, else null.
    const MacroblockRecord* left(uint32_t address) const;
    const MacroblockRecord* above(uint32_t address) const;

private:
    std::vector<MacroblockRecord> _records;
    uint32_t _widthInMbs = 0;
};
