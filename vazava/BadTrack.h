#pragma once

#include <cstdint>

#include "vazava/IRecordable.h"
#include "vazava/Track.h"

// The number of a page found unusable (4 bytes).
class BadElement : public IRecordable {
public:
    static constexpr uint32_t RecordSize = 4;

    explicit BadElement(uint32_t page = 0) : page(page) {}
    int32_t getSerializedSize() const override { return RecordSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override {
        page = static_cast<uint32_t>(buffer.getInt32At(offset));
    }
    void deserialize(Buffer& buffer) override {
        deserializeAt(buffer, buffer.position());
        buffer.setPosition(buffer.position() + static_cast<int32_t>(RecordSize));
    }
    void serializeAt(Buffer& buffer, int32_t offset) const override {
        buffer.putInt32At(offset, static_cast<int32_t>(page));
    }
    void serialize(Buffer& buffer) const override { writeRecord(buffer); }
    uint32_t headerSize() const override { return RecordSize; }
    uint32_t payloadSize() const override { return 0; }
    BitMask32 mask() const override { return BitMask32(0); }
    uint64_t key() const override { return 0; }
    bool hasMask() const override { return false; }
    void writeRecord(Buffer& buffer) const override { buffer.putInt32(static_cast<int32_t>(page)); }
    void writePayload(Buffer&, uint32_t, uint32_t) const override {}

    uint32_t page;
};

// The pages found unusable ("BAD").
class BadTrack : public Track {
public:
    const PageType& pageType() const override { return PageType::Bad; }
    uint32_t itemSize() const override { return BadElement::RecordSize; }
    // VazavaException "Bad Page Full" when the list's page has no room left.
    void init(Storage* storage, bool write, uint32_t lastPage) override;
    // False when the list can take no more entries.
    bool registerBadPage(uint32_t page);

private:
    bool _opened = false;
};
