/*
 * Compares the one-shot MD5 function with known digests, rendered as lowercase hex. The inputs run
 * from the empty string to 80 characters, with extra lengths chosen around the 64-byte block,
 * where padding changes shape.
 */
#include "protocol/util/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
std::string hex(const uint8_t digest[16]) {
    std::string text;
    // Two hex digits and the terminating zero that snprintf writes.
    char pair[3];
    for (int i = 0; i < 16; ++i) {
        // The zero-padded width keeps small bytes at two digits: 9 becomes "09", so the text has
        // 32 characters.
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}
} // namespace

TEST(Md5Test, ReproducesTheReferenceSuite) {
    struct Case {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        uint8_t digest[16];
        md5(c.input, std::strlen(c.input), digest);
        EXPECT_EQ(hex(digest), c.digest) << '"' << c.input << '"';
    }
}

TEST(Md5Test, BlockBoundariesGiveTheSameDigestAsOneUpdate) {
    // 55, 56 and 64 bytes straddle the padding boundary.
    const std::string a55(55, 'a'), a56(56, 'a'), a64(64, 'a');
    uint8_t digest[16];
    // Padding adds one marker byte and an 8-byte length: 55 + 1 + 8 = 64 fills one block exactly.
    // 56 bytes spill into a second block, and 64 bytes are followed by a block of padding alone.
    md5(a55.data(), a55.size(), digest);
    EXPECT_EQ(hex(digest), "ef1772b6dff9a122358552954ad0df65");
    md5(a56.data(), a56.size(), digest);
    EXPECT_EQ(hex(digest), "3b0c8ac703f828b04c6c197006d17218");
    md5(a64.data(), a64.size(), digest);
    EXPECT_EQ(hex(digest), "014842d480b571495a4a0363793f7367");
}
