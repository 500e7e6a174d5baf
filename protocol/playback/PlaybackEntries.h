#pragma once

#include <cstdint>

#include "basekit/BitMask32.h"
#include "basekit/DateTime.h"
#include "basekit/Interval.h"
#include "protocol/INetStruct.h"
#include "protocol/playback/MediaPosition.h"

// The entries of the recorder's playback replies. kSize is an entry's bytes on the wire (the least for
// an entry of variable length), against which the readers check a reply's count.

// One recorded stretch of a time table.
struct TimeSlice : public INetStruct {
    static constexpr int32_t kSize = 24;

    TimeSlice() = default;
    TimeSlice(uint32_t sectionId, const Interval& interval, const BitMask32& channels)
        : sectionId(sectionId), interval(interval), channels(channels) {}
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint32_t sectionId = 0;
    Interval interval{DateTime(), DateTime()};
    BitMask32 channels{0};
};

// One event of an event list.
struct EventEntry : public INetStruct {
    static constexpr int32_t kSize = 34;

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    // One bit of the event kinds (PlaybackEventKind).
    uint8_t kind = 0;
    uint8_t carried = 0;
    BitMask32 channels{0};
    DateTime time;
    uint64_t eventId = 0;
    MediaPosition position;
};

// One line of a text-in list.
struct TextInEntry : public INetStruct {
    static constexpr int32_t kSize = 93;
    static constexpr int32_t kTextBytes = 63;

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    // Keeps at most 63 characters.
    void setText(const char* value);

    uint64_t mediaId = 0;
    // The first value of a jump to this entry.
    uint32_t jumpValue = 0;
    DateTime time;
    uint32_t word = 0;
    uint16_t half = 0;
    BitMask32 channels{0};
    char text[kTextBytes + 1] = {};
};

// One storage of a storage list (the recorder's id-name pair).
struct IdNamePair : public INetStruct {
    static constexpr int32_t kSize = 7;
    static constexpr int32_t kIdSize = 256;
    enum StorageType : uint32_t { RECORDING = 0, READ_ONLY = 1, ARCHIVE = 2, UNKNOWN = 3 };

    IdNamePair() = default;
    IdNamePair(uint32_t storageType, const char* storageId);
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint32_t storageType = RECORDING;
    // At most 255 characters are kept.
    char storageId[kIdSize] = {};
};

// One record of an additional-data reply.
struct AdditionalDataEntry : public INetStruct {
    static constexpr int32_t kSize = 12;

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    uint32_t section = 0;
    uint32_t speedPulse = 0;
    uint8_t vehicle = 0;
    int8_t gSensorX = 0;
    int8_t gSensorY = 0;
    int8_t gSensorZ = 0;
};
