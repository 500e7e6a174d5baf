/*
 * Converts an index record to and from its fixed 64-byte form and prints it for debugging. Reading
 * goes by absolute offsets and writing by sequence, so both must agree on the order of fields.
 * Three page positions link the record to others, and each takes eight bytes, the page number
 * first and then the offset.
 */
#include "vazava/DataIndexElement.h"

#include <cinttypes>
#include <string>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/pager/StoredDateTime.h"

namespace {
PagePosition readPosition(Buffer& buffer, int32_t offset) {
    return PagePosition(static_cast<uint32_t>(buffer.getInt32At(offset)),
                        static_cast<uint32_t>(buffer.getInt32At(offset + 4)));
}

// Must keep the order that readPosition expects: number at +0, offset at +4.
void putPosition(Buffer& buffer, const PagePosition& position) {
    buffer.putInt32(static_cast<int32_t>(position.number()));
    buffer.putInt32(static_cast<int32_t>(position.offset()));
}
} // namespace

const char* DataIndexElement::scaleText(uint32_t scale) {
    static const char* const Texts[] = {"Hour", "Min.", "Sec.", "All."};
    // The table follows the order of ScaleType, so a new level needs an entry at the same index. A
    // value beyond All, such as 4 read from a file, gives "Error" and does not index past the
    // table.
    return scale <= All ? Texts[scale] : "Error";
}

// The fields end at byte 60; the last four bytes of the record are not read.
void DataIndexElement::deserializeAt(Buffer& buffer, int32_t offset) {
    mediaID = static_cast<uint64_t>(buffer.getInt64At(offset));
    channelMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 8)));
    dateTime = readStoredDateTime(buffer, offset + 12);
    hourPosition = readPosition(buffer, offset + 20);
    previousPosition = readPosition(buffer, offset + 28);
    dataPosition = readPosition(buffer, offset + 36);
    sectionID = static_cast<uint32_t>(buffer.getInt32At(offset + 44));
    scaleType = static_cast<uint32_t>(buffer.getInt32At(offset + 48));
    for (int i = 0; i < 3; ++i) {
        g[i] = buffer.getInt8At(offset + 52 + i);
    }
    vehicleState = static_cast<uint8_t>(buffer.getInt8At(offset + 55));
    dataWord = static_cast<uint32_t>(buffer.getInt32At(offset + 56));
}

void DataIndexElement::deserialize(Buffer& buffer) {
    deserializeAt(buffer, buffer.position());
    // Reading by offset leaves the position to be advanced here, by the full 64 bytes including
    // the unread tail.
    buffer.setPosition(buffer.position() + static_cast<int32_t>(RecordSize));
}

void DataIndexElement::serializeAt(Buffer& buffer, int32_t offset) const {
    // The caller's position is restored, so writing at an offset does not disturb a sequence of
    // writes in progress.
    const int32_t position = buffer.position();
    buffer.setPosition(offset);
    writeRecord(buffer);
    buffer.setPosition(position);
}

void DataIndexElement::writeRecord(Buffer& buffer) const {
    buffer.putInt64(static_cast<int64_t>(mediaID));
    buffer.putInt32(static_cast<int32_t>(channelMask.getFlags()));
    putStoredDateTime(buffer, dateTime);
    putPosition(buffer, hourPosition);
    putPosition(buffer, previousPosition);
    putPosition(buffer, dataPosition);
    buffer.putInt32(static_cast<int32_t>(sectionID));
    buffer.putInt32(static_cast<int32_t>(scaleType));
    for (int8_t value : g) {
        buffer.putInt8(value);
    }
    buffer.putInt8(static_cast<int8_t>(vehicleState));
    buffer.putInt32(static_cast<int32_t>(dataWord));
    // Fills the record up to RecordSize: the fields above take 60 bytes, and without these four
    // the next record would start too early.
    buffer.putInt32(0);
}

void DataIndexElement::dump() const {
    // The hour position, channel mask and data word are not printed.
    FormatableBuffer<64> time;
    dateTime.toString(time);
    debugPrintln("---DataIndexElement---");
    debugPrintln("ScaleType  : %s", scaleText(scaleType));
    debugPrintln("MediaID    : %" PRIu64, mediaID);
    debugPrintln("section ID : %u", sectionID);
    debugPrintln("Date/Time  : %s", time.getString());
    debugPrintln("data Pos.  : (%u,%u)", dataPosition.number(), dataPosition.offset());
    debugPrintln("prev Pos.  : (%u,%u)", previousPosition.number(), previousPosition.offset());
    debugPrintln("GSensor    : (%d,%d,%d)", g[0], g[1], g[2]);
    debugPrintln("vehicleState  : (%d : vehicleState)", vehicleState);
    debugPrintln("%s", std::string(54, '-').c_str());
}
