#pragma once

#include <cstdint>

class SyntaxReader;

// The fields of an H.264 sequence parameter set that the slice syntax depends on.
struct SequenceParameterSet {
    static constexpr uint32_t BaselineProfile = 66;

    uint32_t profileIdc = 0;
    uint32_t log2MaxFrameNum = 4;
    uint32_t picOrderCntType = 0;
    uint32_t log2MaxPicOrderCntLsb = 4;
    bool deltaPicOrderAlwaysZero = false;
    uint32_t widthInMbs = 0;
    uint32_t heightInMapUnits = 0;
    bool frameMbsOnly = true;

    // Reads the set after its NAL header; false when it is not of the Baseline profile (nothing after the
    // profile is read then) or its values are out of range.
    bool parse(SyntaxReader& reader, bool& baseline);
    uint32_t macroblocks() const { return widthInMbs * heightInMapUnits; }
};

// The fields of an H.264 picture parameter set that the slice syntax depends on. Its slice-group map
// syntax is not read, so only pictures of one slice group parse correctly.
struct PictureParameterSet {
    bool cabac = false;
    bool bottomFieldPicOrderInFramePresent = false;
    uint32_t numRefIdxL0DefaultActive = 1;
    bool weightedPred = false;
    bool deblockingFilterControlPresent = false;
    bool redundantPicCntPresent = false;

    // False when the set has several slice groups or its values are out of range.
    bool parse(SyntaxReader& reader);
};
