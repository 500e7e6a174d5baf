/*
 * Steps through an H.264 slice header up to the slice data and keeps the first macroblock, the
 * slice type and the number of active references. Most elements are read only to move the reader
 * on, and whether they are present depends on the parameter sets, the NAL unit and the slice type.
 * parseStart must run first, since parseRest uses the slice type. A wrongly chosen condition would
 * shift every later element.
 */
#include "codec/watermark/SliceHeader.h"

#include "codec/watermark/ParameterSets.h"
#include "codec/watermark/SyntaxReader.h"

namespace {
constexpr uint32_t IdrNalUnit = 5;
constexpr uint32_t MaxRefIdxActive = 32;
// Enough for any real list; a longer one is a broken header.
constexpr int32_t MaxListOperations = 100;
} // namespace

void SliceHeader::parseStart(SyntaxReader& reader) {
    firstMb = reader.ue();
    sliceType = reader.ue();
}

bool SliceHeader::parseRest(SyntaxReader& reader, const SequenceParameterSet& sps,
                            const PictureParameterSet& pps, uint32_t nalUnitType, uint32_t nalRefIdc) {
    reader.ue();                                         // pic_parameter_set_id
    // The width comes from the sequence parameter set, so the header can only be read with the set
    // that its slice refers to.
    reader.u(static_cast<int32_t>(sps.log2MaxFrameNum)); // frame_num
    bool fieldPic = false;
    if (!sps.frameMbsOnly) {
        fieldPic = reader.flag();
        if (fieldPic) {
            reader.u(1); // bottom_field_flag
        }
    }
    const bool idr = nalUnitType == IdrNalUnit;
    if (idr) {
        reader.ue(); // idr_pic_id
    }
    if (sps.picOrderCntType == 0) {
        reader.u(static_cast<int32_t>(sps.log2MaxPicOrderCntLsb));
        // The bottom field's delta exists only for a frame; a field picture has a single order
        // count.
        if (pps.bottomFieldPicOrderInFramePresent && !fieldPic) {
            reader.se(); // delta_pic_order_cnt_bottom
        }
    } else if (sps.picOrderCntType == 1 && !sps.deltaPicOrderAlwaysZero) {
        reader.se();
        if (pps.bottomFieldPicOrderInFramePresent && !fieldPic) {
            reader.se();
        }
    }
    if (pps.redundantPicCntPresent) {
        reader.ue();
    }
    // The default holds unless a P slice overrides it.
    numRefIdxL0Active = pps.numRefIdxL0DefaultActive;
    if (!isIntra()) {
        if (reader.flag()) { // num_ref_idx_active_override_flag
            numRefIdxL0Active = reader.ue() + 1;
        }
        // Checked before the weight table, whose loop runs once per reference.
        if (numRefIdxL0Active > MaxRefIdxActive) {
            return false;
        }
        parseRefPicListModification(reader);
        if (pps.weightedPred) {
            parsePredWeightTable(reader, numRefIdxL0Active);
        }
    }
    // Only pictures used for reference carry marking syntax.
    if (nalRefIdc != 0) {
        parseDecRefPicMarking(reader, idr);
    }
    reader.se(); // slice_qp_delta
    if (pps.deblockingFilterControlPresent) {
        // A value of 1 turns the filter off, and then no offsets follow.
        if (reader.ue() != 1) { // disable_deblocking_filter_idc
            reader.se();        // slice_alpha_c0_offset_div2
            reader.se();        // slice_beta_offset_div2
        }
    }
    return !reader.endOfData();
}

void SliceHeader::parseRefPicListModification(SyntaxReader& reader) {
    if (!reader.flag()) {
        return;
    }
    // Operations are pairs of a code and one value, ended by code 3 alone. The limit and the
    // end-of-data test stop a list that lacks its end.
    for (int32_t i = 0; i < MaxListOperations && !reader.endOfData(); ++i) {
        const uint32_t idc = reader.ue();
        if (idc == 3) {
            return;
        }
        reader.ue(); // abs_diff_pic_num_minus1 or long_term_pic_num
    }
}

void SliceHeader::parsePredWeightTable(SyntaxReader& reader, uint32_t numRefIdxActive) {
    reader.ue(); // luma_log2_weight_denom
    reader.ue(); // chroma_log2_weight_denom
    // Each reference has a flag for a luma weight and offset, then one for two such chroma pairs.
    // With both flags set, six values follow in all.
    for (uint32_t i = 0; i < numRefIdxActive; ++i) {
        if (reader.flag()) {
            reader.se();
            reader.se();
        }
        if (reader.flag()) {
            for (int32_t j = 0; j < 2; ++j) {
                reader.se();
                reader.se();
            }
        }
    }
}

void SliceHeader::parseDecRefPicMarking(SyntaxReader& reader, bool idr) {
    if (idr) {
        reader.u(1); // no_output_of_prior_pics_flag
        reader.u(1); // long_term_reference_flag
        return;
    }
    if (!reader.flag()) { // adaptive_ref_pic_marking_mode_flag
        return;
    }
    // Operation 0 ends the list. Operation 3 has two operands, which the tests below read in coded
    // order, and operation 5 has none.
    for (int32_t i = 0; i < MaxListOperations && !reader.endOfData(); ++i) {
        const uint32_t operation = reader.ue();
        if (operation == 0) {
            return;
        }
        if (operation == 1 || operation == 3) {
            reader.ue(); // difference_of_pic_nums_minus1
        }
        if (operation == 2) {
            reader.ue(); // long_term_pic_num
        }
        if (operation == 3 || operation == 6) {
            reader.ue(); // long_term_frame_idx
        }
        if (operation == 4) {
            reader.ue(); // max_long_term_frame_idx_plus1
        }
    }
}
