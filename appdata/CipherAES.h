#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "appdata/ICipher.h"

// AES-128 in ECB mode with PKCS#7 padding. The key is the first 16 bytes of a key text, zero-padded; the
// program's key text is a setting whose default is defaultKey().
class CipherAES : public ICipher {
public:
    static const char* defaultKey() { return "quzib"; }

    explicit CipherAES(const std::string& keyText = defaultKey());

    int32_t getBlockSize() const override { return 16; }
    // Failures print "ERR: EVP_Encrypt...() - <reason>" (or Decrypt) on the standard output.
    int32_t encrypt(const uint8_t* input, int32_t length, uint8_t* output) override;
    int32_t decrypt(const uint8_t* input, int32_t length, uint8_t* output) override;
    bool matches(const uint8_t* input, int32_t length, const uint8_t* expected, int32_t unused) override;

private:
    std::array<uint8_t, 16> _key{};
};
