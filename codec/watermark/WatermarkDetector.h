#pragma once

#include <cstdint>
#include <vector>

#include "basekit/thread/Mutex.h"
#include "codec/watermark/MacroblockStore.h"
#include "codec/watermark/ParameterSets.h"
#include "codec/watermark/SyntaxLog.h"
#include "codec/watermark/WatermarkBitReader.h"
#include "codec/watermark/WatermarkMark.h"

// Checks one coded key picture of a Baseline H.264 stream for the recorders' watermark without decoding it:
// the bitstream is parsed down to its CAVLC residual blocks and the signs of the marked coefficients are
// compared with the expected mark. The working state is process-wide; one detection runs at a time.
class WatermarkDetector {
public:
    enum Result : int32_t {
        StrengthZero = 0,
        MarkVerified = 1,
        MarkDisagrees = 2,
        OutOfData = 3,
        NotBaseline = 4,
        NoSequenceParameterSet = 5,
    };

    static WatermarkDetector& instance();

    // Allocates the working state; answers the syntax log.
    SyntaxLogEntry* init();
    // Detects the mark in NAL units behind four-byte start codes; strength 0 ... 7.
    int32_t detect(const uint8_t* data, int32_t length, int32_t strength);
    // Frees the working state; false when there was none.
    bool release();

    // Of the slice checked last: the examined blocks, the macroblocks read, and whether its data ended
    // exactly at its trailing bits.
    std::vector<MarkSample> samples();
    uint32_t sliceMacroblocks();
    bool sliceComplete();

private:
    WatermarkDetector() = default;
    // The next NAL unit at or after position behind a four-byte start code: its first byte, or -1.
    static int64_t findUnit(const uint8_t* data, uint32_t length, uint32_t position);
    // The end of the unit starting at position: the next three-byte start code, or the end of the data.
    static uint32_t unitEnd(const uint8_t* data, uint32_t length, uint32_t position);
    int32_t checkSlice(SyntaxReader& reader, uint32_t nalUnitType, uint32_t nalRefIdc, int32_t strength,
                       bool& checked);

    Mutex _mutex;
    WatermarkBitReader _bits;
    SyntaxLog _log;
    SequenceParameterSet _sps;
    bool _spsValid = false;
    PictureParameterSet _pps;
    bool _ppsValid = false;
    MacroblockStore _store;
    std::vector<MarkSample> _samples;
    uint32_t _sliceMacroblocks = 0;
    bool _sliceComplete = false;
};

// The detector's exported functions.
extern "C" {
// Allocates the working state; answers the syntax log.
SyntaxLogEntry* Init();
// 0 strength 0; 1 mark verified; 2 a coefficient disagrees; 3 no data or it ran out; 4 not Baseline; 5 a
// slice before any sequence parameter set.
int WM_detect(const uint8_t* data, int length, int strength);
// Frees what Init and WM_detect allocated; nonzero when that succeeded.
int PostProcessing();
}
