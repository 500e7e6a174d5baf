#pragma once

#include <cstdint>
#include <vector>

#include "codec/watermark/MacroblockStore.h"

class SyntaxLog;

// One examined block: where it is, the mark bit expected there and the one found (+1 or -1).
struct MarkSample {
    uint32_t macroblock;
    int32_t block;
    int32_t signEntry;
    int32_t expected;
    int32_t found;
};

// The recorders' watermark: the sign of the first trailing one of selected 4x4 luma blocks follows a
// fixed pattern along the picture's columns. P slices carry it on a grid of macroblocks whose spacing
// shrinks as the strength grows, I slices on the macroblocks of the top and bottom rows.
class WatermarkMark {
public:
    // A block qualifies only when its last non-zero coefficient lies beyond this scan position.
    static constexpr int32_t ScanPosition = 2;
    // The luma block examined in intra macroblocks.
    static constexpr int32_t IntraBlock = 0;
    // The expected mark bits by column index, bit 0 first, repeating every 16 columns; a set bit is -1.
    static constexpr uint32_t Pattern = 0x5A3C;

    // Macroblocks between examined ones across and down a P slice, for strength 1 ... 7 (others held to it).
    static int32_t gridSpacing(int32_t strength) {
        return 8 - (strength < 1 ? 1 : (strength > 7 ? 7 : strength));
    }
    static int32_t expectedMark(uint32_t columnIndex) {
        return ((Pattern >> (columnIndex % 16)) & 1) != 0 ? -1 : 1;
    }
    static bool qualifies(const BlockRecord& block);
    // +1 for a sign bit of 0, -1 for a sign bit of 1, read back through the block's log entry.
    static int32_t markOf(const BlockRecord& block, const SyntaxLog& log);

    // The examined blocks of a parsed slice.
    static void collect(const MacroblockStore& store, const SyntaxLog& log, bool intraSlice, int32_t strength,
                        std::vector<MarkSample>& samples);
    // 1 when no sample disagrees with its expected bit (also when there is none), else 2.
    static int32_t verdict(const std::vector<MarkSample>& samples);
};
