/*
 * Reads the start of the H.264 sequence and picture parameter sets and keeps the fields that slice
 * parsing needs. The elements carry no tag or length, so unneeded ones are still read, in order,
 * to reach the next. Both parsers assign fields as they go and may still fail at the end, so a set
 * is usable only after they return true.
 */
#include "codec/watermark/ParameterSets.h"

#include "codec/watermark/SyntaxReader.h"

namespace {
constexpr uint32_t MaxSideInMbs = 1024;
constexpr uint32_t MaxMacroblocks = 139264;
constexpr uint32_t MaxLog2 = 16;
constexpr uint32_t MaxRefFramesInCycle = 255;
constexpr uint32_t MaxRefIdxActive = 32;
} // namespace

bool SequenceParameterSet::parse(SyntaxReader& reader, bool& baseline) {
    profileIdc = reader.u(8);
    baseline = profileIdc == BaselineProfile;
    if (!baseline) {
        return false;
    }
    reader.u(8); // constraint flags
    reader.u(8); // level_idc
    reader.ue(); // seq_parameter_set_id
    // Coded minus 4: a coded 0 means that frame_num takes 4 bits in each slice header.
    log2MaxFrameNum = reader.ue() + 4;
    picOrderCntType = reader.ue();
    if (picOrderCntType == 0) {
        log2MaxPicOrderCntLsb = reader.ue() + 4;
    } else if (picOrderCntType == 1) {
        deltaPicOrderAlwaysZero = reader.flag();
        reader.se(); // offset_for_non_ref_pic
        reader.se(); // offset_for_top_to_bottom_field
        const uint32_t cycle = reader.ue();
        // Bounds the loop below, whose count comes straight from the data.
        if (cycle > MaxRefFramesInCycle) {
            return false;
        }
        for (uint32_t i = 0; i < cycle; ++i) {
            reader.se();
        }
    }
    reader.ue(); // max_num_ref_frames
    reader.u(1); // gaps_in_frame_num_value_allowed_flag
    widthInMbs = reader.ue() + 1;
    heightInMapUnits = reader.ue() + 1;
    frameMbsOnly = reader.flag();
    // The side limits are tested before the product: with both sides at most 1024 it cannot
    // overflow 32 bits. A picture order count type other than 0 leaves log2MaxPicOrderCntLsb as it
    // was, 4 in a new object.
    return !reader.endOfData() && log2MaxFrameNum <= MaxLog2 && log2MaxPicOrderCntLsb <= MaxLog2 &&
           picOrderCntType <= 2 && widthInMbs <= MaxSideInMbs && heightInMapUnits <= MaxSideInMbs &&
           macroblocks() <= MaxMacroblocks;
}

bool PictureParameterSet::parse(SyntaxReader& reader) {
    reader.ue(); // pic_parameter_set_id
    reader.ue(); // seq_parameter_set_id
    cabac = reader.flag();
    bottomFieldPicOrderInFramePresent = reader.flag();
    if (reader.ue() != 0) {
        // Several slice groups: their map is not read, so the rest of the set cannot be found.
        return false;
    }
    numRefIdxL0DefaultActive = reader.ue() + 1;
    reader.ue(); // num_ref_idx_l1_default_active_minus1
    weightedPred = reader.flag();
    reader.u(2); // weighted_bipred_idc
    reader.se(); // pic_init_qp_minus26
    reader.se(); // pic_init_qs_minus26
    reader.se(); // chroma_qp_index_offset
    deblockingFilterControlPresent = reader.flag();
    reader.u(1); // constrained_intra_pred_flag
    redundantPicCntPresent = reader.flag();
    return !reader.endOfData() && numRefIdxL0DefaultActive <= MaxRefIdxActive;
}
