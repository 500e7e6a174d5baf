#pragma once

#include <cstdint>

class SyntaxReader;
struct PictureParameterSet;
struct SequenceParameterSet;

// The fields of an H.264 slice header that the slice data depends on.
struct SliceHeader {
    // slice_type values of slices whose every slice in the picture has the same type.
    static constexpr uint32_t AllP = 5;
    static constexpr uint32_t AllI = 7;

    uint32_t firstMb = 0;
    uint32_t sliceType = 0;
    uint32_t numRefIdxL0Active = 1;

    bool isIntra() const { return sliceType % 5 == 2; }

    // Reads first_mb_in_slice and slice_type.
    void parseStart(SyntaxReader& reader);
    // Reads the rest of the header of a P or I slice (SP, B and SI slices are never read this far).
    bool parseRest(SyntaxReader& reader, const SequenceParameterSet& sps, const PictureParameterSet& pps,
                   uint32_t nalUnitType, uint32_t nalRefIdc);

private:
    static void parseRefPicListModification(SyntaxReader& reader);
    static void parsePredWeightTable(SyntaxReader& reader, uint32_t numRefIdxActive);
    static void parseDecRefPicMarking(SyntaxReader& reader, bool idr);
};
