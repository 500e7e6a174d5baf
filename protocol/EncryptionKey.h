#pragma once

#include <cstdint>

#include "protocol/ISyncOption.h"

// Option 4: the 4-byte login salt and, when the declared length is at least 5, the digest algorithm
// (0 MD5, 1 SHA-256; 0 when absent).
class EncryptionKey : public ISyncOption {
public:
    enum Algorithm : uint8_t { MD5 = 0, SHA256 = 1 };

    EncryptionKey() = default;
    EncryptionKey(const uint8_t salt[4], uint8_t algorithm);

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;
    int32_t size() const override { return 5; }
    int32_t optionId() const override { return SYNC_OPTION_ENCRYPTION_KEY; }

    const uint8_t* salt() const { return _salt; }
    uint8_t algorithm() const { return _algorithm; }

private:
    uint8_t _salt[4] = {};
    uint8_t _algorithm = MD5;
};
