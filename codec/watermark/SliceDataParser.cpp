/*
 * Walks through the CAVLC data of one slice, macroblock by macroblock, and fills the store with
 * types, coded block patterns and coefficient counts. parse() handles skip runs and hands each
 * coded macroblock to macroblockLayer, which reads prediction, pattern, quantiser delta and
 * residual in that order. Each block's code table depends on the counts of the blocks to its left
 * and above, so the store must be clear when a slice starts and one misread element spoils all
 * that follows. Errors travel up as false, and parse() then tells exhausted data from bad syntax.
 */
#include "codec/watermark/SliceDataParser.h"

#include <algorithm>
#include <cstdlib>

#include "basekit/DebugOutput.h"
#include "codec/watermark/CavlcTables.h"
#include "codec/watermark/SliceHeader.h"
#include "codec/watermark/SyntaxReader.h"

namespace {
constexpr uint32_t IntraNxN = 0;
constexpr uint32_t IntraPcm = 25;
constexpr uint32_t FirstIntraInP = 5;
constexpr uint32_t PartitionsP8x8 = 3;
constexpr uint32_t PartitionsP8x8Ref0 = 4;
constexpr uint32_t MaxChromaPredMode = 3;
constexpr uint32_t MaxCodedBlockPatternCode = 47;
// Keeps the shifts in levels() inside 32 bits: the longest prefix, 32, gives a suffix of 29 bits.
constexpr int32_t MaxLevelPrefix = 32;
// A context counted for a neighbour coded in I_PCM.
constexpr int32_t PcmContext = 16;

// coded_block_pattern of each me(v) code number (4:2:0), for Intra 4x4 and for Inter macroblocks.
constexpr uint8_t IntraCodedBlockPattern[48] = {
    47, 31, 15, 0,  23, 27, 29, 30, 7, 11, 13, 14, 39, 43, 45, 46, 16, 3,  5,  10, 12, 19, 21, 26,
    28, 35, 37, 42, 44, 1,  2,  4,  8, 17, 18, 20, 24, 6,  9,  22, 25, 32, 33, 34, 36, 40, 38, 41};
constexpr uint8_t InterCodedBlockPattern[48] = {
    0,  16, 1,  2,  4,  8,  32, 3,  5,  10, 12, 15, 47, 7,  11, 13, 14, 6,  9,  31, 35, 37, 42, 44,
    33, 34, 36, 40, 39, 43, 45, 46, 17, 18, 20, 24, 19, 21, 26, 28, 23, 27, 29, 30, 22, 25, 38, 41};

// Position of a luma 4x4 block of coding order inside its macroblock, in blocks.
int32_t blockX(int32_t block) {
    // Coding order goes through the four 8x8 quarters and, inside each, through its four blocks.
    // Block 6 (binary 0110) has x = 1 * 2 + 0 = 2 and y = 0 * 2 + 1 = 1; blockAt(2, 1) gives 4 + 2
    // = 6 again.
    return ((block >> 2) & 1) * 2 + (block & 1);
}
int32_t blockY(int32_t block) {
    return ((block >> 3) & 1) * 2 + ((block >> 1) & 1);
}
int32_t blockAt(int32_t x, int32_t y) {
    return (y / 2) * 8 + (x / 2) * 4 + (y % 2) * 2 + (x % 2);
}

// The total of a neighbouring block, by the rules for skipped and I_PCM neighbours.
int32_t neighbourTotal(const MacroblockRecord& mb, const BlockRecord& block) {
    if (mb.skipped) {
        return 0;
    }
    if (mb.pcm) {
        return PcmContext;
    }
    return block.totalCoeff;
}

// nC from the neighbours that exist: their mean, rounded up, or the one there is, or 0.
int32_t context(bool hasLeft, int32_t left, bool hasAbove, int32_t above) {
    if (hasLeft && hasAbove) {
        // Totals of 3 and 4 give (3 + 4 + 1) >> 1 = 4.
        return (left + above + 1) >> 1;
    }
    return hasLeft ? left : (hasAbove ? above : 0);
}

// Sub-macroblock partitions of a P sub_mb_type.
int32_t subPartitions(uint32_t subType) {
    return subType == 0 ? 1 : (subType == 3 ? 4 : 2);
}
} // namespace

SliceDataParser::Outcome SliceDataParser::parse() {
    const bool intraSlice = _header.isIntra();
    uint32_t address = _header.firstMb;
    bool moreData = true;
    do {
        if (!intraSlice) {
            const uint32_t run = _reader.ue();
            if (_reader.endOfData()) {
                return Outcome::OutOfData;
            }
            // The run must fit in what is left of the picture: at address 90 of 99 at most 9 can
            // be skipped. The min keeps the unsigned subtraction from wrapping when the slice
            // starts beyond the picture.
            if (run > _store.size() - std::min(address, _store.size())) {
                return Outcome::Abandoned;
            }
            for (uint32_t i = 0; i < run; ++i, ++address) {
                MacroblockRecord& skipped = _store.at(address);
                // A skipped macroblock counts as an available neighbour with no coefficients, so
                // it must be marked as parsed too.
                skipped.parsed = true;
                skipped.skipped = true;
                ++_macroblocks;
            }
            // Only a run that skipped something can end the slice. After a run of 0 a coded
            // macroblock must follow, and moreData is still true from the loop condition.
            if (run > 0) {
                moreData = _reader.bits().moreRbspData();
            }
        }
        if (moreData) {
            if (address >= _store.size()) {
                return Outcome::Abandoned;
            }
            if (!macroblockLayer(address)) {
                return _reader.endOfData() ? Outcome::OutOfData : Outcome::Abandoned;
            }
            ++_macroblocks;
        }
        moreData = _reader.bits().moreRbspData();
        ++address;
    } while (moreData);
    return _reader.endOfData() ? Outcome::OutOfData : Outcome::Complete;
}

// Reads one coded macroblock into its record. The record is marked as parsed only at the very end,
// so one that breaks off midway is not taken for a complete one.
bool SliceDataParser::macroblockLayer(uint32_t address) {
    MacroblockRecord& mb = _store.at(address);
    mb.mbType = _reader.ue();
    uint32_t intraType = mb.mbType;
    if (_header.isIntra()) {
        mb.intra = true;
    } else if (mb.mbType >= FirstIntraInP) {
        mb.intra = true;
        intraType = mb.mbType - FirstIntraInP;
    }
    if (mb.intra && intraType > IntraPcm) {
        return false;
    }
    if (mb.intra && intraType == IntraPcm) {
        consolePrint("What is this ? ... assert_1..ParsingData\n");
        return false;
    }
    mb.intra16x16 = mb.intra && intraType != IntraNxN;
    // The 8x8 types have their own prediction syntax. Of the other P types, 0 is one 16x16
    // partition, while 1 and 2 have two partitions each.
    if (!mb.intra && (mb.mbType == PartitionsP8x8 || mb.mbType == PartitionsP8x8Ref0)) {
        if (!subMacroblockPrediction(mb.mbType == PartitionsP8x8Ref0)) {
            return false;
        }
    } else if (!macroblockPrediction(mb, mb.mbType == 0 ? 1 : 2)) {
        return false;
    }
    // Intra 16x16 has no coded pattern, as its type implies it. Type 18 gives luma 15, since it is
    // at least 13, and chroma ((18 - 1) / 4) % 3 = 1.
    if (mb.intra16x16) {
        mb.cbpLuma = intraType >= 13 ? 15 : 0;
        mb.cbpChroma = static_cast<uint8_t>(((intraType - 1) / 4) % 3);
    } else if (!codedBlockPattern(mb)) {
        return false;
    }
    // Intra 16x16 comes here even with an empty pattern, because its luma DC block is always
    // coded.
    if (mb.cbpLuma > 0 || mb.cbpChroma > 0 || mb.intra16x16) {
        mb.qpDelta = _reader.se();
        if (!residual(address, mb)) {
            return false;
        }
    }
    mb.parsed = !_reader.endOfData();
    return mb.parsed;
}

bool SliceDataParser::macroblockPrediction(MacroblockRecord& mb, int32_t partitions) {
    if (mb.intra) {
        if (!mb.intra16x16) {
            for (int32_t i = 0; i < 16; ++i) {
                if (!_reader.flag()) { // prev_intra4x4_pred_mode_flag
                    _reader.u(3);      // rem_intra4x4_pred_mode
                }
            }
        }
        return _reader.ue() <= MaxChromaPredMode; // intra_chroma_pred_mode
    }
    const uint32_t refIdxRange = _header.numRefIdxL0Active - 1;
    // With a single reference picture no index is coded. Otherwise the indices of all partitions
    // come before the first motion vector difference, hence two loops.
    if (refIdxRange > 0) {
        for (int32_t i = 0; i < partitions; ++i) {
            if (_reader.te(refIdxRange) > refIdxRange) {
                return false;
            }
        }
    }
    for (int32_t i = 0; i < partitions; ++i) {
        _reader.se(); // mvd_l0 x
        _reader.se(); // mvd_l0 y
    }
    return true;
}

bool SliceDataParser::subMacroblockPrediction(bool refIdxZero) {
    uint32_t subTypes[4];
    for (uint32_t& subType : subTypes) {
        subType = _reader.ue();
        // P slices have sub-types 0 to 3 only; subPartitions() relies on this.
        if (subType > 3) {
            return false;
        }
    }
    const uint32_t refIdxRange = _header.numRefIdxL0Active - 1;
    // The Ref0 type says that all four indices are 0, so none is in the data.
    if (refIdxRange > 0 && !refIdxZero) {
        for (int32_t i = 0; i < 4; ++i) {
            if (_reader.te(refIdxRange) > refIdxRange) {
                return false;
            }
        }
    }
    // Every sub-partition has one vector difference, x then y. Sub-types 0, 1, 3, 0 make 1 + 2 + 4
    // + 1 = 8 pairs.
    for (uint32_t subType : subTypes) {
        for (int32_t i = 0; i < subPartitions(subType); ++i) {
            _reader.se();
            _reader.se();
        }
    }
    return true;
}

bool SliceDataParser::codedBlockPattern(MacroblockRecord& mb) {
    const uint32_t code = _reader.ue();
    // Must come before the lookup, as both tables have 48 entries.
    if (code > MaxCodedBlockPatternCode) {
        return false;
    }
    const uint8_t pattern = mb.intra ? IntraCodedBlockPattern[code] : InterCodedBlockPattern[code];
    // The low four bits stand for the 8x8 luma quarters and the rest for chroma: 47 splits into
    // luma 15 and chroma 2.
    mb.cbpLuma = pattern & 15;
    mb.cbpChroma = pattern >> 4;
    return true;
}

// Reads the blocks in their coded order: luma DC, luma, both chroma DC blocks, then chroma AC. A
// block that the pattern leaves out keeps its cleared count of 0, which later contexts use.
bool SliceDataParser::residual(uint32_t address, MacroblockRecord& mb) {
    if (mb.intra16x16 && !residualBlock(mb.lumaDc, lumaContext(address, mb, 0), 16)) {
        return false;
    }
    // The DC coefficient of each Intra 16x16 block is in lumaDc, which leaves 15.
    const int32_t lumaCoefficients = mb.intra16x16 ? 15 : 16;
    for (int32_t block = 0; block < 16; ++block) {
        // One pattern bit covers four consecutive blocks: bit 1 covers blocks 4 to 7.
        if ((mb.cbpLuma & (1 << (block / 4))) != 0 &&
            !residualBlock(mb.luma[block], lumaContext(address, mb, block), lumaCoefficients)) {
            return false;
        }
    }
    // Chroma pattern 1 means DC only and 2 means DC and AC, so either value brings the DC blocks.
    if ((mb.cbpChroma & 3) != 0) {
        for (BlockRecord& dc : mb.chromaDc) {
            if (!residualBlock(dc, -1, 4)) {
                return false;
            }
        }
    }
    if ((mb.cbpChroma & 2) != 0) {
        for (int32_t component = 0; component < 2; ++component) {
            for (int32_t block = 0; block < 4; ++block) {
                if (!residualBlock(mb.chromaAc[component][block],
                                   chromaContext(address, mb, component, block), 15)) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Derives nC from the totals to the left and above. Inside the macroblock those blocks come
// earlier in coding order, so their counts are already set. At its edge the neighbour's facing
// column or row is used: block 0 looks at block 5 on the left and block 10 above. The counts of
// lumaDc are not used.
int32_t SliceDataParser::lumaContext(uint32_t address, const MacroblockRecord& mb, int32_t block) const {
    const int32_t x = blockX(block);
    const int32_t y = blockY(block);
    bool hasLeft = true;
    int32_t left = 0;
    if (x > 0) {
        left = mb.luma[blockAt(x - 1, y)].totalCoeff;
    } else if (const MacroblockRecord* neighbour = _store.left(address)) {
        left = neighbourTotal(*neighbour, neighbour->luma[blockAt(3, y)]);
    } else {
        hasLeft = false;
    }
    bool hasAbove = true;
    int32_t above = 0;
    if (y > 0) {
        above = mb.luma[blockAt(x, y - 1)].totalCoeff;
    } else if (const MacroblockRecord* neighbour = _store.above(address)) {
        above = neighbourTotal(*neighbour, neighbour->luma[blockAt(x, 3)]);
    } else {
        hasAbove = false;
    }
    return context(hasLeft, left, hasAbove, above);
}

// The same rule on the 2x2 blocks of one chroma component: block 0 looks at block 1 of the left
// macroblock and block 2 of the upper one.
int32_t SliceDataParser::chromaContext(uint32_t address, const MacroblockRecord& mb, int32_t component,
                                       int32_t block) const {
    const int32_t x = block % 2;
    const int32_t y = block / 2;
    bool hasLeft = true;
    int32_t left = 0;
    if (x > 0) {
        left = mb.chromaAc[component][block - 1].totalCoeff;
    } else if (const MacroblockRecord* neighbour = _store.left(address)) {
        left = neighbourTotal(*neighbour, neighbour->chromaAc[component][y * 2 + 1]);
    } else {
        hasLeft = false;
    }
    bool hasAbove = true;
    int32_t above = 0;
    if (y > 0) {
        above = mb.chromaAc[component][block - 2].totalCoeff;
    } else if (const MacroblockRecord* neighbour = _store.above(address)) {
        above = neighbourTotal(*neighbour, neighbour->chromaAc[component][2 + x]);
    } else {
        hasAbove = false;
    }
    return context(hasLeft, left, hasAbove, above);
}

// Reads one block: token, signs and levels, total zeros, then runs. The token is logged as one
// entry, and its index must be fetched before the next read replaces it.
bool SliceDataParser::residualBlock(BlockRecord& block, int32_t nC, int32_t maxCoeff) {
    CavlcTables::CoeffToken token{};
    if (!CavlcTables::coeffToken(_reader, nC, token) || token.totalCoeff > maxCoeff) {
        if (!_reader.endOfData()) {
            consolePrint("Parser can not find correct _coefficient tokken_ information.\n");
        }
        return false;
    }
    block.coeffTokenEntry = _reader.lastEntry();
    block.totalCoeff = static_cast<uint8_t>(token.totalCoeff);
    block.trailingOnes = static_cast<uint8_t>(token.trailingOnes);
    if (token.totalCoeff == 0) {
        return true;
    }
    if (!levels(token.totalCoeff, token.trailingOnes, block)) {
        return false;
    }
    int32_t zeros = 0;
    // A full block has no room for zeros, so total_zeros is not coded.
    if (token.totalCoeff < maxCoeff) {
        if (!CavlcTables::totalZeros(_reader, token.totalCoeff, maxCoeff, zeros) ||
            zeros > maxCoeff - token.totalCoeff) {
            if (!_reader.endOfData()) {
                consolePrint("Parser can not find correct _total zero_ information.\n");
            }
            return false;
        }
        block.totalZerosEntry = _reader.lastEntry();
    }
    block.totalZeros = static_cast<uint8_t>(zeros);
    int32_t zerosLeft = zeros;
    // The lowest coefficient takes whatever zeros remain, so it has no run of its own. With 3
    // coefficients and 2 zeros, runs of 1 and 1 use them up. The runs are read only to advance and
    // are not stored in the record.
    for (int32_t i = 0; i < token.totalCoeff - 1 && zerosLeft > 0; ++i) {
        int32_t run = 0;
        if (!CavlcTables::runBefore(_reader, zerosLeft, run) || run > zerosLeft) {
            if (!_reader.endOfData()) {
                consolePrint("Parser can not find correct _run before_ information.\n");
            }
            return false;
        }
        zerosLeft -= run;
    }
    return true;
}

// Reads the signs of the trailing ones, then the other levels. Each level is worked out only
// because its size sets the suffix length of the next; the record does not keep it.
bool SliceDataParser::levels(int32_t totalCoeff, int32_t trailingOnes, BlockRecord& block) {
    int32_t suffixLength = totalCoeff > 10 && trailingOnes < 3 ? 1 : 0;
    for (int32_t i = 0; i < totalCoeff; ++i) {
        if (i < trailingOnes) {
            _reader.u(1); // trailing_ones_sign_flag
            block.signEntries[i] = _reader.lastEntry();
            continue;
        }
        int32_t prefix = 0;
        while (_reader.bits().readBit() == 0) {
            if (_reader.endOfData() || ++prefix > MaxLevelPrefix) {
                return false;
            }
        }
        // The prefix was read bit by bit, so it is logged here by hand. Its length includes the
        // closing 1 bit.
        _reader.logCode(prefix, prefix + 1); // level_prefix
        int32_t levelCode = (prefix < 15 ? prefix : 15) << suffixLength;
        if (suffixLength > 0 || prefix >= 14) {
            // Prefix 14 without a suffix length has a 4-bit suffix. From 15 on the size grows with
            // the prefix: 12 bits for 15, 13 for 16.
            const int32_t suffixSize =
                prefix == 14 && suffixLength == 0 ? 4 : (prefix >= 15 ? prefix - 3 : suffixLength);
            if (suffixSize > 0) {
                levelCode += static_cast<int32_t>(_reader.u(suffixSize)); // level_suffix
            }
        }
        // Prefix 14 covers codes 14 to 29 here, so prefix 15 has to start at 15 + 15 = 30.
        if (prefix >= 15 && suffixLength == 0) {
            levelCode += 15;
        }
        // Prefix 15 covers 4096 codes, so 16 starts 8192 - 4096 = 4096 higher.
        if (prefix >= 16) {
            levelCode += (1 << (prefix - 3)) - 4096;
        }
        // With fewer than three trailing ones this level cannot be 1 or -1, or it would have been
        // one of them. The codes therefore start at 2.
        if (i == trailingOnes && trailingOnes < 3) {
            levelCode += 2;
        }
        // Even codes are positive and odd ones negative: 4 gives 3, and 3 gives -2.
        const int32_t level = levelCode % 2 == 0 ? (levelCode + 2) >> 1 : (-levelCode - 1) >> 1;
        if (suffixLength == 0) {
            suffixLength = 1;
        }
        // The suffix grows once a level passes the threshold: at length 1 a level of -4 exceeds 3
        // and makes it 2. A first level read at length 0 can thus raise it twice.
        if (std::abs(level) > (3 << (suffixLength - 1)) && suffixLength < 6) {
            ++suffixLength;
        }
    }
    return !_reader.endOfData();
}
