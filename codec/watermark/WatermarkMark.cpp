/*
 * Picks the macroblocks that may carry the mark, reads the sign found in each and compares it with
 * the pattern. collect() walks the positions for the slice type, and examine() adds a sample only
 * where markedBlock() finds a qualifying block. The signs are looked up in the syntax log, so
 * store and log have to come from the same parse.
 */
#include "codec/watermark/WatermarkMark.h"

#include "codec/watermark/SyntaxLog.h"

namespace {
constexpr int32_t Verified = 1;
constexpr int32_t Disagreed = 2;

// The block that carries a macroblock's bit: the first qualifying one in coding order for an inter
// macroblock, the fixed block for an intra one; -1 when none qualifies.
int32_t markedBlock(const MacroblockRecord& mb) {
    if (!mb.parsed || mb.skipped || mb.pcm) {
        return -1;
    }
    if (mb.intra) {
        return WatermarkMark::qualifies(mb.luma[WatermarkMark::IntraBlock]) ? WatermarkMark::IntraBlock : -1;
    }
    for (int32_t block = 0; block < 16; ++block) {
        if (WatermarkMark::qualifies(mb.luma[block])) {
            return block;
        }
    }
    return -1;
}

void examine(const MacroblockStore& store, const SyntaxLog& log, uint32_t address, uint32_t columnIndex,
             std::vector<MarkSample>& samples) {
    const MacroblockRecord& mb = store.at(address);
    const int32_t block = markedBlock(mb);
    if (block < 0) {
        return;
    }
    samples.push_back(MarkSample{address, block, mb.luma[block].signEntries[0],
                                 WatermarkMark::expectedMark(columnIndex),
                                 WatermarkMark::markOf(mb.luma[block], log)});
}
} // namespace

bool WatermarkMark::qualifies(const BlockRecord& block) {
    // Entry 0 is what the reader reports when the log is full, so there is no sign to read back.
    // The sum is the scan position of the last non-zero coefficient: 2 coefficients with 1 zero
    // give 2, which fails, while 2 zeros give 3, which qualifies.
    return block.trailingOnes >= 1 && block.signEntries[0] != 0 &&
           block.totalCoeff + block.totalZeros - 1 > ScanPosition;
}

int32_t WatermarkMark::markOf(const BlockRecord& block, const SyntaxLog& log) {
    return log.entry(block.signEntries[0]).value == 0 ? 1 : -1;
}

void WatermarkMark::collect(const MacroblockStore& store, const SyntaxLog& log, bool intraSlice,
                            int32_t strength, std::vector<MarkSample>& samples) {
    samples.clear();
    const uint32_t width = store.widthInMbs();
    const uint32_t height = store.heightInMbs();
    if (intraSlice) {
        for (uint32_t column = 0; column < width; ++column) {
            examine(store, log, column, column, samples);
            // In a picture one macroblock high the top row is also the bottom row and must not be
            // sampled twice.
            if (height > 1) {
                examine(store, log, (height - 1) * width + column, column, samples);
            }
        }
        return;
    }
    // The spacing runs from 7 at strength 1 to 1 at strength 7 and is never 0, so both loops
    // advance.
    const uint32_t spacing = static_cast<uint32_t>(gridSpacing(strength));
    for (uint32_t row = 0; row < height; row += spacing) {
        for (uint32_t column = 0; column < width; column += spacing) {
            // The pattern counts grid columns, not macroblocks: at strength 5 the spacing is 3, so
            // macroblock column 6 uses pattern bit 2, which is set and expects -1.
            examine(store, log, row * width + column, column / spacing, samples);
        }
    }
}

int32_t WatermarkMark::verdict(const std::vector<MarkSample>& samples) {
    for (const MarkSample& sample : samples) {
        if (sample.found != sample.expected) {
            return Disagreed;
        }
    }
    return Verified;
}
