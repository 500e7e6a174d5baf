/*
 * Hands out a NAL unit's payload bit by bit. start() scans the whole unit once to find the stop
 * bit, then fills the window; readBit() takes bits from the window and calls refill() as the read
 * position moves on. Both passes use the same emulation-byte test, so the stop bit and the read
 * position count the same payload bits and can be compared.
 */
#include "codec/watermark/WatermarkBitReader.h"

#include <bit>
#include <cstring>

bool WatermarkBitReader::isEmulationByte(uint32_t index, int32_t zerosBefore) const {
    // A 0x03 that ends the unit has no byte after it to test, so it stays payload.
    return zerosBefore >= 2 && _input[index] == 0x03 && index + 1 < _length && _input[index + 1] < 4;
}

void WatermarkBitReader::start(const uint8_t* unit, uint32_t length) {
    _input = unit;
    _length = length;
    _consumed = 0;
    _zeros = 0;
    _valid = 0;
    _readPosition = 0;
    _mask = 0x80;
    _endOfData = false;
    _position = 0;
    // The stop bit: the payload index of the last non-zero byte, counted without emulation-prevention bytes.
    _stopBit = 0;
    int32_t zeros = 0;
    uint64_t payloadIndex = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (isEmulationByte(i, zeros)) {
            zeros = 0;
            continue;
        }
        const uint8_t byte = _input[i];
        if (byte != 0) {
            // A last non-zero byte 0x80 at payload index 4 has 7 trailing zeros: 4 * 8 + 7 - 7 =
            // bit 32.
            _stopBit = payloadIndex * 8 + 7 - static_cast<uint64_t>(std::countr_zero(byte));
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        ++payloadIndex;
    }
    refill();
}

void WatermarkBitReader::refill() {
    const uint32_t unread = _valid - _readPosition;
    std::memmove(_window, _window + _readPosition, unread);
    _valid = unread;
    _readPosition = 0;
    while (_valid < WindowSize && _consumed < _length) {
        const uint32_t index = _consumed++;
        // _zeros lives on between refills, so a sequence split by a window boundary is still
        // recognised.
        if (isEmulationByte(index, _zeros)) {
            _zeros = 0;
            continue;
        }
        const uint8_t byte = _input[index];
        _zeros = byte == 0 ? _zeros + 1 : 0;
        _window[_valid++] = byte;
    }
}

uint32_t WatermarkBitReader::readBit() {
    if (_readPosition > RefillPosition) {
        refill();
    }
    if (_readPosition >= _valid) {
        _endOfData = true;
        return 0;
    }
    const uint32_t bit = (_window[_readPosition] & _mask) != 0 ? 1 : 0;
    _mask >>= 1;
    if (_mask == 0) {
        _mask = 0x80;
        ++_readPosition;
    }
    ++_position;
    return bit;
}

uint32_t WatermarkBitReader::readBits(int32_t count) {
    uint32_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
        value = (value << 1) | readBit();
    }
    return value;
}
