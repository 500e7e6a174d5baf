/*
 * Walks a buffer NAL unit by NAL unit, keeps the parameter sets it meets and runs the mark check
 * on the first slice that suits it. detect() drives this: findUnit() and unitEnd() cut out a unit,
 * a sequence parameter set sizes the macroblock store, and checkSlice() parses the slice, collects
 * samples and gives the verdict. Init has to come first, because without an allocated log detect()
 * answers OutOfData. Parameter sets and store outlive a call until release(), so a later buffer
 * may bring just a slice. One mutex guards all this state.
 */
#include "codec/watermark/WatermarkDetector.h"

#include "basekit/DebugOutput.h"
#include "codec/watermark/SliceDataParser.h"
#include "codec/watermark/SliceHeader.h"
#include "codec/watermark/SyntaxReader.h"

namespace {
constexpr uint32_t SliceNalUnit = 1;
constexpr uint32_t IdrNalUnit = 5;
constexpr uint32_t SpsNalUnit = 7;
constexpr uint32_t PpsNalUnit = 8;
} // namespace

WatermarkDetector& WatermarkDetector::instance() {
    static WatermarkDetector detector;
    return detector;
}

SyntaxLogEntry* WatermarkDetector::init() {
    MutexLock guard(_mutex);
    _log.allocate();
    _samples.clear();
    return _log.entries();
}

bool WatermarkDetector::release() {
    MutexLock guard(_mutex);
    const bool allocated = _log.allocated();
    _log.release();
    _store.release();
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<MarkSample>().swap(_samples);
    _spsValid = false;
    _ppsValid = false;
    return allocated;
}

std::vector<MarkSample> WatermarkDetector::samples() {
    MutexLock guard(_mutex);
    // The copy is made under the lock, so a later detection cannot change what the caller holds.
    return _samples;
}

uint32_t WatermarkDetector::sliceMacroblocks() {
    MutexLock guard(_mutex);
    return _sliceMacroblocks;
}

bool WatermarkDetector::sliceComplete() {
    MutexLock guard(_mutex);
    return _sliceComplete;
}

int64_t WatermarkDetector::findUnit(const uint8_t* data, uint32_t length, uint32_t position) {
    // The 64-bit index keeps i + 4 from wrapping for any 32-bit length.
    for (uint64_t i = position; i + 4 <= length; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1) {
            return static_cast<int64_t>(i + 4);
        }
    }
    return -1;
}

uint32_t WatermarkDetector::unitEnd(const uint8_t* data, uint32_t length, uint32_t position) {
    for (uint64_t i = position; i + 3 <= length; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            return static_cast<uint32_t>(i);
        }
    }
    return length;
}

int32_t WatermarkDetector::detect(const uint8_t* data, int32_t length, int32_t strength) {
    MutexLock guard(_mutex);
    if (data == nullptr || length <= 0 || !_log.allocated()) {
        return OutOfData;
    }
    const uint32_t size = static_cast<uint32_t>(length);
    uint32_t position = 0;
    for (;;) {
        const int64_t start = findUnit(data, size, position);
        if (start < 0) {
            consolePrint("The end of file ... \n");
            return OutOfData;
        }
        const uint32_t unit = static_cast<uint32_t>(start);
        // With a four-byte start code at offsets 10 to 13, unitEnd() matches at 11; stepping back
        // to 10 lets findUnit() see all four bytes.
        const uint32_t end = unitEnd(data, size, unit);
        // The zero in front of a three-byte start code may begin a four-byte one.
        position = end > unit && data[end - 1] == 0 ? end - 1 : end;
        _bits.start(data + unit, end - unit);
        SyntaxReader reader(_bits, _log);
        reader.u(1); // forbidden_zero_bit
        const uint32_t nalRefIdc = reader.u(2);
        const uint32_t nalUnitType = reader.u(5);
        if (nalUnitType == SpsNalUnit) {
            bool baseline = false;
            _spsValid = _sps.parse(reader, baseline);
            if (!baseline) {
                return NotBaseline;
            }
            // A set that fails to parse also drops the store, so a slice behind it answers
            // NoSequenceParameterSet instead of being parsed with the old dimensions.
            if (_spsValid) {
                _store.allocate(_sps.widthInMbs, _sps.heightInMapUnits);
                _samples.reserve(_store.size());
            } else {
                _store.release();
            }
        } else if (nalUnitType == PpsNalUnit) {
            _ppsValid = _pps.parse(reader);
        } else if (nalUnitType == SliceNalUnit || nalUnitType == IdrNalUnit) {
            if (!_store.allocated()) {
                return NoSequenceParameterSet;
            }
            bool checked = false;
            // When checked stays false the slice was only passed over: its result is ignored and
            // the search goes on with the next unit.
            const int32_t result = checkSlice(reader, nalUnitType, nalRefIdc, strength, checked);
            if (checked) {
                return result;
            }
        }
    }
}

int32_t WatermarkDetector::checkSlice(SyntaxReader& reader, uint32_t nalUnitType, uint32_t nalRefIdc,
                                      int32_t strength, bool& checked) {
    _store.clear();
    _log.restart();
    SliceHeader header;
    header.parseStart(reader);
    if (header.sliceType != SliceHeader::AllP && header.sliceType != SliceHeader::AllI) {
        return OutOfData;
    }
    if (!_ppsValid || _pps.cabac) {
        return OutOfData;
    }
    // From here on the outcome is final for detect(), even when parsing fails.
    checked = true;
    if (!header.parseRest(reader, _sps, _pps, nalUnitType, nalRefIdc)) {
        return OutOfData;
    }
    SliceDataParser parser(reader, _store, header);
    const SliceDataParser::Outcome outcome = parser.parse();
    _sliceMacroblocks = parser.macroblocks();
    // position() is also the index of the next unread bit, so equality means that everything
    // before the stop bit was read and nothing beyond.
    _sliceComplete = outcome == SliceDataParser::Outcome::Complete && _bits.position() == _bits.stopBit();
    if (outcome == SliceDataParser::Outcome::OutOfData || reader.endOfData()) {
        return OutOfData;
    }
    // Tested only after parsing, so the macroblock count and completeness are up to date for
    // strength 0 too.
    if (strength == 0) {
        return StrengthZero;
    }
    WatermarkMark::collect(_store, _log, header.isIntra(), strength, _samples);
    return WatermarkMark::verdict(_samples);
}

extern "C" {

// The log stays the detector's own; the pointer must not be used after PostProcessing.
SyntaxLogEntry* Init() {
    return WatermarkDetector::instance().init();
}

int WM_detect(const uint8_t* data, int length, int strength) {
    return WatermarkDetector::instance().detect(data, length, strength);
}

int PostProcessing() {
    return WatermarkDetector::instance().release() ? 1 : 0;
}
}
