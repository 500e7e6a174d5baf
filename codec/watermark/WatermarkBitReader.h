#pragma once

#include <cstdint>

// Reads one NAL unit's payload bit by bit, most significant bit first, through a 100-byte window that is
// refilled once reading passes its middle. Emulation-prevention bytes are dropped on the way in (after two
// zero bytes, a 0x03 followed by a byte below 4). Past the unit's last byte every read gives 0 and the
// end-of-data flag is set; nothing is read beyond the unit.
class WatermarkBitReader {
public:
    static constexpr uint32_t WindowSize = 100;
    static constexpr uint32_t RefillPosition = 50;

    // Starts on a unit of `length` bytes (the bytes after its start code).
    void start(const uint8_t* unit, uint32_t length);

    uint32_t readBit();
    // Up to 32 bits.
    uint32_t readBits(int32_t count);
    bool endOfData() const { return _endOfData; }
    // Bits read since the start of the unit, emulation-prevention bytes not counted.
    uint64_t position() const { return _position; }
    // Whether payload bits remain before the unit's stop bit (the last 1 bit of its last non-zero byte).
    bool moreRbspData() const { return _position < _stopBit; }
    uint64_t stopBit() const { return _stopBit; }

private:
    // Whether the byte at `index` of the unit is an emulation-prevention byte, given the zero bytes before
    // it.
    bool isEmulationByte(uint32_t index, int32_t zerosBefore) const;
    void refill();

    const uint8_t* _input = nullptr;
    uint32_t _length = 0;
    // Input bytes moved into the window so far.
    uint32_t _consumed = 0;
    // Zero payload bytes just before the next input byte.
    int32_t _zeros = 0;
    uint8_t _window[WindowSize] = {};
    uint32_t _valid = 0;
    uint32_t _readPosition = 0;
    uint8_t _mask = 0x80;
    bool _endOfData = false;
    uint64_t _position = 0;
    uint64_t _stopBit = 0;
};
