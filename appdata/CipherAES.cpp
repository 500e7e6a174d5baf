/*
 * Runs AES over whole buffers through OpenSSL's EVP interface. Encrypting and decrypting share one
 * function that differs only in a direction flag, and matches encrypts its input to compare it
 * with a stored block. Results are byte counts, or -1 on failure.
 */
#include "appdata/CipherAES.h"

#include <cstring>
#include <memory>
#include <vector>

#include <openssl/err.h>
#include <openssl/evp.h>

#include "basekit/DebugOutput.h"

namespace {
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Returns -1 so that callers can report and leave in one statement.
int32_t fail(const char* step) {
    char reason[256];
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    consolePrint("ERR: %s() - %s\n", step, reason);
    return -1;
}

// One whole run of the cipher in the given direction.
int32_t run(const uint8_t* key, bool encrypting, const uint8_t* input, int32_t length, uint8_t* output) {
    if (length < 0) {
        return -1;
    }
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key, nullptr, encrypting) != 1) {
        return fail(encrypting ? "EVP_EncryptInit" : "EVP_DecryptInit");
    }
    int written = 0;
    if (EVP_CipherUpdate(context.get(), output, &written, input, length) != 1) {
        return fail(encrypting ? "EVP_EncryptUpdate" : "EVP_DecryptUpdate");
    }
    int last = 0;
    // Encrypting, this writes the padding block: 20 bytes give 16 from the update and 16 here, 32
    // in all. Decrypting, it checks the padding and fails when that is malformed.
    if (EVP_CipherFinal_ex(context.get(), output + written, &last) != 1) {
        return fail(encrypting ? "EVP_EncryptFinal" : "EVP_DecryptFinal");
    }
    return written + last;
}
} // namespace

CipherAES::CipherAES(const std::string& keyText) {
    // A longer text is cut at 16 bytes; a shorter one leaves the remaining bytes zero.
    std::memcpy(_key.data(), keyText.data(), std::min(keyText.size(), _key.size()));
}

int32_t CipherAES::encrypt(const uint8_t* input, int32_t length, uint8_t* output) {
    return run(_key.data(), true, input, length, output);
}

int32_t CipherAES::decrypt(const uint8_t* input, int32_t length, uint8_t* output) {
    return run(_key.data(), false, input, length, output);
}

bool CipherAES::matches(const uint8_t* input, int32_t length, const uint8_t* expected, int32_t) {
    if (length < 0) {
        return false;
    }
    // Padding adds 1 to 16 bytes, so 16 extra suffice.
    std::vector<uint8_t> encrypted(static_cast<size_t>(length) + 16);
    // Only the first block is compared, so expected must hold 16 bytes.
    return encrypt(input, length, encrypted.data()) >= 16 && std::memcmp(encrypted.data(), expected, 16) == 0;
}
