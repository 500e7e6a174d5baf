#pragma once

#include <cstdint>

#include "codec/watermark/SyntaxLog.h"
#include "codec/watermark/WatermarkBitReader.h"

// Reads syntax elements and logs each one; an Exp-Golomb element is one entry covering prefix and suffix.
class SyntaxReader {
public:
    SyntaxReader(WatermarkBitReader& bits, SyntaxLog& log) : _bits(bits), _log(log) {}

    // u(n), up to 32 bits.
    uint32_t u(int32_t count);
    bool flag() { return u(1) != 0; }
    // ue(v); a code longer than 32 leading zeros reads as 0 with the end-of-data flag set.
    uint32_t ue();
    int32_t se();
    // te(v) for a range of the largest value.
    uint32_t te(uint32_t range);
    // The entry of the element read last (0 when the log is full).
    int32_t lastEntry() const { return _last; }
    // Logs an element read bit by bit through `bits` (a code word).
    void logCode(int32_t value, int32_t length) { _last = _log.add(value, length); }

    WatermarkBitReader& bits() { return _bits; }
    bool endOfData() const { return _bits.endOfData(); }

private:
    // ue(v) without logging: the value and its length.
    uint32_t expGolomb(int32_t& length);

    WatermarkBitReader& _bits;
    SyntaxLog& _log;
    int32_t _last = 0;
};
