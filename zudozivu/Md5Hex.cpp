/*
 * Hashes a byte range with OpenSSL's EVP interface and spells the digest as text. A failure in any
 * hashing step throws; the context is freed on that path too.
 */
#include "Md5Hex.h"

#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>

namespace zudozivu {

std::string Md5Hex(const void* bytes, std::size_t length) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes, length) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &digestLength) != 1)
        throw std::runtime_error("MD5 failed");
    std::string text;
    char pair[3];
    for (unsigned int at = 0; at < digestLength; ++at) {
        // Two digits with a leading zero keep the length fixed: byte 0x0A becomes "0A". The third
        // char holds the terminator.
        std::snprintf(pair, sizeof pair, "%02X", digest[at]);
        text += pair;
    }
    return text;
}

} // namespace zudozivu
