/*
 * Turns backup frames into media elements. Media headers and text-in records cross by serializing
 * the frame into a local buffer and deserializing the target from the same bytes, while data
 * records are picked out of the payload field by field. Text-in and data then take a second step,
 * in which the carry functions wrap the record in a media element after a shared routine has
 * filled the common fields.
 */
#include "backup/StorageBackupElements.h"

#include <array>
#include <cstring>

#include "basekit/Buffer.h"
#include "codec/MediaFrame.h"
#include "codec/TextInFrame.h"
#include "vazava/DataElement.h"
#include "vazava/MediaElement.h"
#include "vazava/TextInElement.h"

namespace storagebackup {
namespace {
constexpr uint32_t kOwnClockAbove = 100;
constexpr uint16_t kTextInType = 3;
constexpr uint16_t kDataType = 4;
constexpr uint32_t kTransactionStartBit = 0;
constexpr uint32_t kTransactionEndBit = 1;
// Headers pass from frame to element in the byte order they travel in (the frame's date fields then read
// as the storage's date words).
constexpr int32_t kBigEndian = 1;

// The fields a carried record shares with its media element.
void carryCommon(const TimelineLinkedElement& record, uint16_t type, MediaElement& element) {
    element.setMediaType(type);
    element.setSequence(record.sequence());
    element.setStreamID(record.streamID());
    element.setChannelMask(record.channelMask());
    element.setSecondaryMask(record.secondaryMask());
    element.setDateTime(record.dateTime());
    element.setMediaID(record.mediaID());
    // Both words start at zero here, so carryTextIn has to set its flags after this call, or they
    // would be lost.
    element.setWord32(0);
    element.setWord34(0);
    element.setClockRate(0);
    element.setTimeStamp(0);
    element.setExtensionLength(0);
}
} // namespace

void readMedia(const MediaFrame& frame, MediaElement& element) {
    std::array<uint8_t, MediaFrame::HeaderSize> header{};
    Buffer buffer(header.data(), MediaFrame::HeaderSize, kBigEndian);
    frame.serializeHeader(buffer);
    // The element parses exactly what the frame wrote, so the two header layouts and the buffer's
    // byte order must stay in step. The payload does not pass through this buffer; its pointer is
    // handed over separately.
    element.deserializeAt(buffer, 0);
    element.setPayload(frame.payload());
}

bool usesOwnClock(const MediaElement& element) {
    return element.clockRate() > kOwnClockAbove;
}

void readTextIn(const TextInFrame& frame, TextInElement& record) {
    std::array<uint8_t, TextInFrame::SerializedSize> bytes{};
    Buffer buffer(bytes.data(), TextInFrame::SerializedSize, kBigEndian);
    frame.serializeAt(buffer, 0);
    record.deserializeAt(buffer, 0);
}

void carryTextIn(const TextInElement& record, MediaElement& element) {
    carryCommon(record, kTextInType, element);
    // End goes into word 32 and start into word 34: a record with only the start flag gives 0 and
    // 1.
    element.setWord32(record.hasFlag(kTransactionEndBit) ? 1 : 0);
    element.setWord34(record.hasFlag(kTransactionStartBit) ? 1 : 0);
    element.setPayload(reinterpret_cast<const uint8_t*>(record.text()));
    // The whole fixed field is announced, however short the text in it is.
    element.setPayloadLength(TextInElement::TextSize);
}

bool readData(const MediaFrame& frame, DataElement& record) {
    // Checked before anything is read, because the reads below use fixed offsets into the payload.
    // On false the record is left untouched.
    if (frame.payload() == nullptr || frame.payloadSize() < kDataPayloadSize) {
        return false;
    }
    // The cast only satisfies Buffer's constructor; the payload is read, not written. Its numbers
    // are taken in native order, unlike the big-endian headers above.
    Buffer payload(const_cast<uint8_t*>(frame.payload()), static_cast<int32_t>(kDataPayloadSize),
                   nativeOrder());
    record.setMediaType(kDataType);
    record.setSequence(frame.sequence());
    record.setStreamID(frame.streamID());
    record.setChannelMask(frame.channelMask());
    record.setSecondaryMask(frame.secondMask());
    record.setDateTime(frame.dateTime());
    record.setMediaID(0);
    record.setVehicleState(static_cast<uint8_t>(payload.getInt8At(4)));
    record.setGSensor(payload.getInt8At(5), payload.getInt8At(6), payload.getInt8At(7));
    record.setDataWord(static_cast<uint32_t>(payload.getInt32At(8)));
    // The extra zero byte ends the string even when the text fills its whole field.
    char text[DataElement::TextSize + 1] = {};
    std::memcpy(text, frame.payload() + 12, DataElement::TextSize);
    record.setText(text);
    return true;
}

void carryData(const DataElement& record, Buffer& staging, MediaElement& element) {
    carryCommon(record, kDataType, element);
    // Clearing first removes what an earlier record left in the staging buffer, and supplies the
    // zeros behind the text, which is copied without its terminator. The offsets that follow
    // mirror those in readData: state at 4, sensor values at 5 to 7, data word at 8, text at 12.
    staging.fillAt(0, 0, static_cast<int32_t>(kCarriedDataLength));
    staging.putInt32At(0, 0);
    staging.putInt8At(4, static_cast<int8_t>(record.vehicleState()));
    for (int32_t i = 0; i < 3; ++i) {
        staging.putInt8At(5 + i, record.gSensor()[i]);
    }
    staging.putInt32At(8, static_cast<int32_t>(record.dataWord()));
    staging.writeAt(12, record.text(), static_cast<int32_t>(std::strlen(record.text())));
    element.setPayload(static_cast<const uint8_t*>(staging.pointerAt(0)));
    element.setPayloadLength(kCarriedDataLength);
}

} // namespace storagebackup
