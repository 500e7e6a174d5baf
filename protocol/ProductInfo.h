#pragma once

#include <cstdint>

#include "protocol/ISyncOption.h"

// The product code when it is one the client knows, else 0.
uint32_t productCode(uint32_t code);

// Option 2: u8 kind (1 to 5, else 0), u32 product code (normalised), product name and version text.
class ProductInfo : public ISyncOption {
public:
    static constexpr int32_t kTextSize = 17;

    ProductInfo() = default;
    ProductInfo(uint8_t kind, uint32_t code, const char* name, const char* version);

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override;
    int32_t optionId() const override { return SYNC_OPTION_PRODUCT_INFO; }

    uint8_t kind() const { return _kind; }
    uint32_t code() const { return _code; }
    const char* name() const { return _name; }
    const char* version() const { return _version; }

private:
    uint8_t _kind = 0;
    uint32_t _code = 0;
    char _name[kTextSize] = {};
    char _version[kTextSize] = {};
};
