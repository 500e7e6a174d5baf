#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "protocol/ISyncOption.h"

// Option 19: u32 count, then the live query types, kept as an ordered set.
class LiveQueryOption : public ISyncOption {
public:
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override { return 4 + 4 * static_cast<int32_t>(_types.size()); }
    int32_t optionId() const override { return SYNC_OPTION_LIVE_QUERY; }

    const std::set<uint32_t>& types() const { return _types; }
    void add(uint32_t type) { _types.insert(type); }

private:
    std::set<uint32_t> _types;
};

// Option 21: two texts.
class ProductVersion : public ISyncOption {
public:
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override;
    int32_t optionId() const override { return SYNC_OPTION_PRODUCT_VERSION; }

    const std::string& first() const { return _first; }
    const std::string& second() const { return _second; }
    void set(const std::string& first, const std::string& second);

private:
    std::string _first;
    std::string _second;
};

// Option 28: u8 count (negative: none), then the texts; at most 8 are kept, the rest are skipped.
class HddSmartInfoOption : public ISyncOption {
public:
    static constexpr int32_t kCapacity = 8;

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override;
    int32_t optionId() const override { return SYNC_OPTION_HDD_SMART_INFO; }

    const std::vector<std::string>& entries() const { return _entries; }
    // False when the option is full.
    bool add(const std::string& entry);

private:
    std::vector<std::string> _entries;
};

// Code 8: the list of options a client asks for (u8 count, one code byte each). Facades hold it empty.
class RequestOptionList : public ISyncOption {
public:
    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override { return static_cast<int32_t>(_codes.size()) + 1; }
    int32_t optionId() const override { return SYNC_OPTION_REQUEST_OPTION_LIST; }

    const std::vector<uint8_t>& codes() const { return _codes; }

private:
    std::vector<uint8_t> _codes;
};
