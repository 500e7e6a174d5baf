#pragma once

#include <cstdint>

#include "basekit/DateTime.h"
#include "protocol/util/PagePosition.h"
#include "vazava/IRecordable.h"

// The recording table's 64-byte record: from its time on, the channels of its mask record in its
// section; a record with an empty mask is a stop. It names the timeline element it describes and links
// to the record written before it.
class RecordingTableElement : public IRecordable {
public:
    static constexpr uint32_t RecordSize = 64;

    int32_t getSerializedSize() const override { return RecordSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override { writeRecord(buffer); }
    uint32_t headerSize() const override { return RecordSize; }
    uint32_t payloadSize() const override { return 0; }
    BitMask32 mask() const override { return _mask; }
    uint64_t key() const override { return _mediaID; }
    bool hasMask() const override { return true; }
    void writeRecord(Buffer& buffer) const override;
    void writePayload(Buffer&, uint32_t, uint32_t) const override {}
    virtual const DateTime& time() const { return _time; }

    bool isStop() const { return _mask.isEmpty(); }
    void setTime(const DateTime& time) { _time = time; }
    void setMask(const BitMask32& mask) { _mask = mask; }
    uint32_t sectionID() const { return _sectionID; }
    void setSectionID(uint32_t id) { _sectionID = id; }
    const PagePosition& position() const { return _position; }
    void setPosition(const PagePosition& position) { _position = position; }
    uint64_t mediaID() const { return _mediaID; }
    void setMediaID(uint64_t id) { _mediaID = id; }
    const PagePosition& prevPosition() const { return _prevPosition; }
    void setPrevPosition(const PagePosition& position) { _prevPosition = position; }
    const BitMask32& prevMask() const { return _prevMask; }
    void setPrevMask(const BitMask32& mask) { _prevMask = mask; }
    // Back to the default record: invalid time, empty masks, zero IDs, cleared positions.
    void clear() { *this = RecordingTableElement(); }

private:
    DateTime _time;
    BitMask32 _mask{0};
    uint32_t _sectionID = 0;
    PagePosition _position;
    uint64_t _mediaID = 0;
    PagePosition _prevPosition;
    BitMask32 _prevMask{0};
};
