/*
 * Fills a frame from a packet by taking the fields strictly in order, so each read depends on the
 * ones before it having consumed the right number of bytes. The packet ends up 64 bytes further
 * on, at the byte after the header. The frame's data pointer is not set here.
 */
#include "codec/MediaFrameWire.h"

void readWireMediaHeader(ByteBuffer& packet, MediaFrame& frame) {
    frame.setMediaType(static_cast<uint16_t>(packet.getShort()));
    frame.setSequence(static_cast<uint16_t>(packet.getShort()));
    frame.setStreamID(static_cast<uint32_t>(packet.getInt()));
    frame.setChannelMask(packet.getBitMask32());
    frame.setPayloadLength(static_cast<uint32_t>(packet.getInt()));
    frame.setMediaID(static_cast<uint64_t>(packet.getLong()));
    frame.setDateTime(packet.getDateTimePadLast());
    frame.setWidth(static_cast<uint16_t>(packet.getShort()));
    frame.setHeight(static_cast<uint16_t>(packet.getShort()));
    frame.setTimeScale(static_cast<uint32_t>(packet.getInt()));
    frame.setTimeStamp(static_cast<uint64_t>(packet.getLong()));
    frame.setSecondMask(packet.getBitMask32());
    frame.setExtensionLength(static_cast<uint32_t>(packet.getInt()));
    frame.setAspectX(packet.get());
    frame.setAspectY(packet.get());
    frame.setByte58(packet.get());
    // Offsets 59 to 63 go into no field, but must be consumed to complete the 64 bytes.
    packet.get();
    packet.getInt();
}
