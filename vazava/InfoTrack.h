#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "basekit/thread/Mutex.h"
#include "vazava/IRecordable.h"
#include "vazava/Track.h"

// A key/value record of the info track (64 bytes): two texts of at most 31 characters.
class InfoElement : public IRecordable {
public:
    static constexpr uint32_t RecordSize = 64;
    static constexpr uint32_t TextSize = 32;

    InfoElement() = default;
    InfoElement(const std::string& key, const std::string& value);

    int32_t getSerializedSize() const override { return RecordSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override { writeRecord(buffer); }
    uint32_t headerSize() const override { return RecordSize; }
    uint32_t payloadSize() const override { return 0; }
    BitMask32 mask() const override { return BitMask32(0); }
    uint64_t key() const override { return 0; }
    bool hasMask() const override { return false; }
    void writeRecord(Buffer& buffer) const override;
    void writePayload(Buffer&, uint32_t, uint32_t) const override {}

    std::string keyText() const { return _key; }
    std::string valueText() const { return _value; }

private:
    char _key[TextSize] = {};
    char _value[TextSize] = {};
};

// Key/value texts of the storage ("INFO"), such as its channel counts and access password, mirrored in
// memory from every info page.
class InfoTrack : public Track {
public:
    const PageType& pageType() const override { return PageType::Info; }
    uint32_t itemSize() const override { return InfoElement::RecordSize; }
    void init(Storage* storage, bool write, uint32_t lastPage) override;
    bool close(bool flush) override;
    // Info records are written only through setValue.
    PagePosition write(const IRecordable&) override { return PagePosition(); }

    // Rewrites the key's stored record in place, or appends a new one.
    void setValue(const std::string& key, const std::string& value);
    bool value(const std::string& key, std::string& out);
    void values(std::map<std::string, std::string>& out);

private:
    // Rewrites the key's record on the page in place; false when the page holds none.
    bool rewriteOn(Page& page, const InfoElement& element);

    Mutex _mutex;
    std::map<std::string, std::string> _values;
};
