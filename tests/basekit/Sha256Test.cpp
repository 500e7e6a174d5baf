/*
 * Checks the SHA-256 functions against known digests and against OpenSSL. Raw digests pass through
 * hex() first, so they are compared as lowercase text and a mismatch prints readably. The salted
 * form is checked against the plain one, run on the text with the expected salt bytes already
 * joined on.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "basekit/Sha256.h"

namespace {
// The high four bits come first, so 0xBA becomes "ba". It reads kSha256DigestSize bytes, which the
// array must hold.
std::string hex(const uint8_t* digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < kSha256DigestSize; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return text;
}

std::string referenceHex(const std::vector<uint8_t>& bytes) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr), 1);
    EXPECT_EQ(length, kSha256DigestSize);
    return hex(digest);
}
} // namespace

TEST(Sha256Test, StandardVectors) {
    struct Case {
        std::string text;
        const char* digest;
    };
    // The 56-character text fits one 64-byte block by itself but not with its padding: 56 + 1
    // marker byte + 8 length bytes = 65, so a second block is needed.
    const Case cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Cut to 16 characters, or a failure would print the million-character text.
        SCOPED_TRACE(c.text.substr(0, 16));
        EXPECT_EQ(sha256Hex(c.text.c_str()), c.digest);
        uint8_t digest[kSha256DigestSize];
        EXPECT_TRUE(sha256Digest(c.text.c_str(), digest));
        EXPECT_EQ(hex(digest), c.digest);
        EXPECT_TRUE(sha256(c.text.data(), c.text.size(), digest));
        EXPECT_EQ(hex(digest), c.digest);
    }
}

TEST(Sha256Test, AgreesWithOpenSslAroundBlockBoundaries) {
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 200; ++n) {
        lengths.push_back(n);
    }
    // 55 is the longest remainder whose padding still fits its block: 55 + 1 + 8 = 64.
    lengths.insert(lengths.end(), {511, 512, 4095, 4096, 4097, 65536 + 55});
    for (size_t n : lengths) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> bytes(n);
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(random());
        }
        uint8_t digest[kSha256DigestSize];
        sha256(bytes.data(), bytes.size(), digest);
        EXPECT_EQ(hex(digest), referenceHex(bytes));
    }
}

TEST(Sha256Test, DigestOverwritesTheOutput) {
    uint8_t digest[kSha256DigestSize + 1];
    // The filler exposes digest bytes left unwritten, and the extra last byte exposes a write past
    // the end.
    std::fill(std::begin(digest), std::end(digest), 0xAB);
    sha256("abc", 3, digest);
    EXPECT_EQ(hex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(digest[kSha256DigestSize], 0xAB);
}

TEST(Sha256Test, SaltIsAppendedInMemoryOrderUpToItsFirstZeroByte) {
    struct Case {
        uint32_t salt;
        const char* appended;
    };
    const Case cases[] = {
        {0x64636261, "abcd"}, {0x00636261, "abc"},
        {0x64630061, "a"}, // second byte zero
        {0x64636200, ""},     {0, ""},
    };
    // On a little-endian machine 0x64630061 lies in memory as 61 00 63 64, so only "a" is appended
    // and the bytes after the zero are dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.salt);
        EXPECT_EQ(saltedSha256Hex("secret", c.salt), sha256Hex((std::string("secret") + c.appended).c_str()));
    }
    EXPECT_EQ(saltedSha256Hex("", 0x636261),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
