/*
 * Declares the index record that points from one level of the data index to a data record and to
 * other index positions. Its fields are public and plain, filled in directly or by deserializeAt.
 * As with the data record, everything counts as header and there is no payload.
 */
#pragma once

#include <cstdint>

#include "basekit/DateTime.h"
#include "protocol/util/PagePosition.h"
#include "vazava/IRecordable.h"

// A record of the data index (64 bytes): one data record at one level, with the strongest G-sensor values
// since the previous index record of that level.
class DataIndexElement : public IRecordable {
public:
    static constexpr uint32_t RecordSize = 64;
    // The values are stored in the record and also index the table in scaleText, so existing ones
    // must keep their numbers.
    enum ScaleType : uint32_t { Hour = 0, Minute = 1, TenSeconds = 2, All = 3 };

    int32_t getSerializedSize() const override { return RecordSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override { writeRecord(buffer); }
    uint32_t headerSize() const override { return RecordSize; }
    uint32_t payloadSize() const override { return 0; }
    BitMask32 mask() const override { return channelMask; }
    uint64_t key() const override { return mediaID; }
    // False although mask() answers the channel mask, which is written as an ordinary field of the
    // record.
    bool hasMask() const override { return false; }
    void writeRecord(Buffer& buffer) const override;
    void writePayload(Buffer&, uint32_t, uint32_t) const override {}

    static const char* scaleText(uint32_t scale);
    void dump() const;

    uint64_t mediaID = 0;
    // All bits are set until a mask is assigned or read.
    BitMask32 channelMask{0xFFFFFFFFu};
    DateTime dateTime = DateTime::invalid();
    PagePosition hourPosition;
    PagePosition previousPosition;
    PagePosition dataPosition;
    uint32_t sectionID = 0;
    // Kept as a plain number, since a stored value may lie outside ScaleType.
    uint32_t scaleType = All;
    int8_t g[3] = {0, 0, 0};
    uint8_t vehicleState = 0;
    uint32_t dataWord = 0;
};
