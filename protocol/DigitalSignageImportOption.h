#pragma once

#include <cstdint>
#include <vector>

#include "protocol/ISyncOption.h"

// One picture type a recorder accepts for digital signage: media type text (JPEG pictures are
// "image/jpeg"), the largest file size and a second text that is carried unchanged.
class DigitalSignageImportType : public INetStruct {
public:
    static constexpr int32_t kTextSize = 256;

    DigitalSignageImportType() = default;
    DigitalSignageImportType(const char* mediaType, uint64_t maxFileSize, const char* second);

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const;

    const char* mediaType() const { return _mediaType; }
    uint64_t maxFileSize() const { return _maxFileSize; }
    const char* second() const { return _second; }

private:
    char _mediaType[kTextSize] = {};
    uint64_t _maxFileSize = 0;
    char _second[kTextSize] = {};
};

// u8 count (negative: none), then the types; at most 5 are kept, the rest are skipped.
class DigitalSignageImportTypeList : public INetStruct {
public:
    static constexpr int32_t kCapacity = 5;

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const;

    const std::vector<DigitalSignageImportType>& types() const { return _types; }
    // False when the list is full.
    bool add(const DigitalSignageImportType& type);

private:
    std::vector<DigitalSignageImportType> _types;
};

// Option 15: u16 format, u64 size limit, u32 largest width and height, and the accepted types.
class DigitalSignageImportOption : public ISyncOption {
public:
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override { return 18 + _types.size(); }
    int32_t optionId() const override { return SYNC_OPTION_DIGITAL_SIGNAGE_IMPORT; }

    uint16_t format() const { return _format; }
    uint64_t sizeLimit() const { return _sizeLimit; }
    uint32_t maxWidth() const { return _maxWidth; }
    uint32_t maxHeight() const { return _maxHeight; }
    const DigitalSignageImportTypeList& types() const { return _types; }
    DigitalSignageImportTypeList& types() { return _types; }

    void setLimits(uint64_t sizeLimit, uint32_t maxWidth, uint32_t maxHeight);

private:
    uint16_t _format = 1;
    uint64_t _sizeLimit = 0;
    uint32_t _maxWidth = 0;
    uint32_t _maxHeight = 0;
    DigitalSignageImportTypeList _types;
};
