#pragma once

#include <cstdint>

#include "vazava/TimelineLinkedElement.h"

// A stored media frame: the 64-byte frame header (bytes 58 to 63 zero), then the frame's payload followed
// by its extension area. The payload bytes belong to the caller; a record read back carries none.
class MediaElement : public TimelineLinkedElement {
public:
    static constexpr uint32_t RecordSize = 64;

    int32_t getSerializedSize() const override { return static_cast<int32_t>(RecordSize + payloadSize()); }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    // Media records are only ever appended: writing one in place does nothing.
    void serializeAt(Buffer&, int32_t) const override {}
    void serialize(Buffer& buffer) const override { writeRecord(buffer); }

    uint32_t headerSize() const override { return RecordSize; }
    uint32_t payloadSize() const override { return _payloadLength + _extensionLength; }
    bool hasMask() const override { return _mediaType == 0; }
    void writeRecord(Buffer& buffer) const override;
    void writePayload(Buffer& buffer, uint32_t offset, uint32_t length) const override;

    uint32_t payloadLength() const { return _payloadLength; }
    void setPayloadLength(uint32_t length) { _payloadLength = length; }
    uint32_t extensionLength() const { return _extensionLength; }
    void setExtensionLength(uint32_t length) { _extensionLength = length; }
    // payloadLength() + extensionLength() bytes: the payload, then the extension.
    const uint8_t* payload() const { return _payload; }
    void setPayload(const uint8_t* payload) { _payload = payload; }
    uint32_t clockRate() const { return _clockRate; }
    void setClockRate(uint32_t rate) { _clockRate = rate; }
    uint64_t timeStamp() const { return _timeStamp; }
    void setTimeStamp(uint64_t stamp) { _timeStamp = stamp; }
    uint16_t word32() const { return _word32; }
    void setWord32(uint16_t value) { _word32 = value; }
    uint16_t word34() const { return _word34; }
    void setWord34(uint16_t value) { _word34 = value; }
    uint8_t byte56() const { return _byte56; }
    void setByte56(uint8_t value) { _byte56 = value; }
    uint8_t byte57() const { return _byte57; }
    void setByte57(uint8_t value) { _byte57 = value; }

private:
    uint32_t _payloadLength = 0;
    uint32_t _clockRate = 0;
    uint64_t _timeStamp = 0;
    const uint8_t* _payload = nullptr;
    uint32_t _extensionLength = 0;
    uint16_t _word32 = 0;
    uint16_t _word34 = 0;
    uint8_t _byte56 = 0;
    uint8_t _byte57 = 0;
};
