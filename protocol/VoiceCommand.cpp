/*
 * Encodes and decodes the voice records that have a body. The writes start with the type byte,
 * which the reads expect to be consumed already. Audio data is passed by pointer without copying,
 * while the other records hold their fields themselves.
 */
#include "protocol/VoiceCommand.h"

#include <cstring>

#include "basekit/ByteBuffer.h"
#include "protocol/RawField.h"

namespace {
// The index in this table is the code on the wire, so the order must not change: code 3 is 22050
// Hz.
constexpr int32_t kRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr int32_t kRateCount = sizeof kRates / sizeof kRates[0];
constexpr uint8_t kLastCoding = 3;
const uint8_t kZeros[6] = {};
} // namespace

void VoiceData::read(ByteBuffer& buffer) {
    const auto length = static_cast<uint16_t>(buffer.getShort());
    rawfield::skip(buffer, sizeof kZeros);
    // Taken before the skip, while the position is still at the first audio byte. The pointer
    // refers to the buffer's memory, so the record must not be used once that memory is reused or
    // freed.
    const uint8_t* data = buffer.positionPointer();
    rawfield::skip(buffer, length);
    // Set only after both skips have succeeded, so an exception from them leaves the former data
    // and length paired.
    _length = length;
    _data = data;
}

void VoiceData::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.putShort(static_cast<int16_t>(_length));
    buffer.putBytes(kZeros, sizeof kZeros);
    if (_length > 0) {
        buffer.putBytes(_data, _length);
    }
}

int32_t VoiceReadyCommand::sampleRateOf(uint8_t code) {
    return code < kRateCount ? kRates[code] : kRates[0];
}

// Inverse of sampleRateOf for the rates in the table: 44100 gives 6. A rate such as 12000 gives 0,
// which reads back as 8000.
uint8_t VoiceReadyCommand::sampleRateCode(int32_t rate) {
    for (int32_t i = 0; i < kRateCount; ++i) {
        if (kRates[i] == rate) {
            return static_cast<uint8_t>(i);
        }
    }
    return 0;
}

void VoiceReadyCommand::read(ByteBuffer& buffer) {
    const uint8_t coding = buffer.get();
    _coding = coding <= kLastCoding ? coding : 0;
    _sampleRate = sampleRateOf(buffer.get());
    buffer.getBytes(_further, 2);
    _parameter = static_cast<uint32_t>(buffer.getInt());
    for (uint32_t& code : _codes) {
        uint8_t bytes[4];
        buffer.getBytes(bytes, 4);
        // Copied as raw bytes, not through getInt, so the characters keep their order in memory on
        // any byte order.
        std::memcpy(&code, bytes, 4);
    }
}

void VoiceReadyCommand::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.put(_coding);
    buffer.put(sampleRateCode(_sampleRate));
    buffer.putBytes(_further, 2);
    buffer.putInt(static_cast<int32_t>(_parameter));
    for (uint32_t code : _codes) {
        buffer.putBytes(&code, 4);
    }
}

void VoiceStoppedCommand::read(ByteBuffer& buffer) {
    buffer.getBytes(_bytes, 4);
}

void VoiceStoppedCommand::write(ByteBuffer& buffer) const {
    writeType(buffer);
    buffer.putBytes(_bytes, 4);
}
