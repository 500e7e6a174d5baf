/*
 * Checks the base64 functions on plain memory and through a Buffer. Known pairs go through
 * encoding and decoding, outputs are made one byte too small, damaged text is decoded, and random
 * bytes are compared with OpenSSL's encoder. On plain memory the calls answer the length written,
 * or -1 with the output untouched when it does not fit. The encoder adds a terminating zero if
 * there is room for it, while the decoder adds none. Through a Buffer, what lies past the limit is
 * dropped and the position still advances.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "basekit/Base64.h"
#include "basekit/Buffer.h"

namespace {
// Both sides are C strings measured with strlen, so a vector can't hold a zero byte.
struct Vector {
    const char* plain;
    const char* encoded;
};
// RFC 4648, section 10.
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};
} // namespace

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.plain);
        int32_t plainLength = static_cast<int32_t>(std::strlen(v.plain));
        int32_t encodedLength = static_cast<int32_t>(std::strlen(v.encoded));
        char text[16];
        EXPECT_EQ(base64Encode(v.plain, plainLength, text, sizeof text), encodedLength);
        EXPECT_STREQ(text, v.encoded);
        EXPECT_EQ(base64EncodedLength(plainLength), encodedLength);

        // Zeroed beforehand, because the decoder writes no terminator and the string comparison
        // below needs one.
        char plain[16] = {};
        EXPECT_EQ(base64Decode(v.encoded, encodedLength, plain, sizeof plain), plainLength);
        EXPECT_STREQ(plain, v.plain);
    }
}

// Each started group of three bytes takes four characters: 7 bytes make three groups and so 12
// characters. The terminator is not counted.
TEST(Base64Test, EncodedLength) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 4}, {2, 4}, {3, 4},
                                                 {4, 8}, {5, 8}, {6, 8}, {7, 12}};
    for (auto [n, length] : cases) {
        EXPECT_EQ(base64EncodedLength(n), length) << n;
    }
}

TEST(Base64Test, EncodeTerminatesOnlyWhenThereIsRoom) {
    // These 16 bits split into 111110, 111111 and 1111 filled up to 111100, which are 62, 63 and
    // 60 and so "+/8" with one pad. Both special characters of the alphabet are thus covered.
    const uint8_t two[] = {0xFB, 0xFF};
    std::array<char, 6> out;
    out.fill('#');
    EXPECT_EQ(base64Encode(two, 2, out.data(), 4), 4);
    EXPECT_EQ(std::string(out.data(), 6), "+/8=##");

    out.fill('#');
    EXPECT_EQ(base64Encode(two, 2, out.data(), 3), -1);
    EXPECT_EQ(std::string(out.data(), 6), "######");

    EXPECT_EQ(base64Encode(two, 2, out.data(), 5), 4);
    // The explicit length of 6 is needed because the expected text has a zero in the middle. The
    // last '#' shows that the terminator is a single byte.
    EXPECT_EQ(std::string(out.data(), 6), std::string("+/8=\0#", 6));

    uint8_t back[2] = {};
    EXPECT_EQ(base64Decode("+/8=", 4, back, 2), 2);
    EXPECT_EQ(back[0], 0xFB);
    EXPECT_EQ(back[1], 0xFF);
}

TEST(Base64Test, DecodeRefusesASmallOutputAndWritesNothing) {
    std::array<uint8_t, 8> out;
    out.fill(0xEE);
    // The padding counts in the room needed: this text holds 4 bytes, so 3 are too few, while the
    // unpadded one below holds 6 and is refused with 5.
    EXPECT_EQ(base64Decode("Zm9vYg==", 8, out.data(), 3), -1);
    EXPECT_EQ(base64Decode("Zm9vYmFy", 8, out.data(), 5), -1);
    EXPECT_EQ(out, (std::array<uint8_t, 8>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(base64Decode("Zm9vYg==", 8, out.data(), 4), 4);
    EXPECT_EQ(out[4], 0xEE); // no terminator
}

// Whole groups of four characters are decoded and the rest is dropped: of the nine characters in
// "Zm9vZg==x" the first eight give "foof".
TEST(Base64Test, DecodeOfOddInput) {
    struct Case {
        const char* text;
        const char* plain;
    };
    const Case cases[] = {
        {"Zm", ""},         // fewer than four characters
        {"==", ""},         // padding alone
        {"Zm9vYmF", "foo"}, // trailing characters of an incomplete group are ignored
        {"Zm9vZg==x", "foof"},
        {"Zm9*", "fo@"}, // '*' decodes as 0: ((61 & 3) << 6) | 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[8] = {};
        int32_t n = static_cast<int32_t>(std::strlen(c.text));
        EXPECT_EQ(base64Decode(c.text, n, out, sizeof out), static_cast<int32_t>(std::strlen(c.plain)));
        EXPECT_STREQ(out, c.plain);
    }
}

TEST(Base64Test, ValueOfEachCharacter) {
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(base64Value(alphabet[i]), i) << alphabet[i];
    }
    // Characters outside the alphabet, the URL variant's '-' and '_' among them, give 0 just as
    // 'A' does, so a caller can't detect bad text from the value. The cast 0xC3 is negative where
    // char is signed.
    for (char c : {'=', '*', '-', '_', ' ', '\0', static_cast<char>(0xC3)}) {
        EXPECT_EQ(base64Value(c), 0) << static_cast<int>(c);
    }
}

TEST(Base64Test, AgreesWithOpenSsl) {
    // The fixed seed gives the same bytes on each run, so a failure at some length can be
    // repeated.
    std::mt19937 random(3);
    for (int32_t n = 0; n < 100; ++n) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> bytes(static_cast<size_t>(n));
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(random());
        }
        std::vector<char> reference(static_cast<size_t>(base64EncodedLength(n)) + 1);
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(reference.data()), bytes.data(), n);
        std::vector<char> text(reference.size());
        ASSERT_EQ(base64Encode(bytes.data(), n, text.data(), static_cast<int32_t>(text.size())),
                  base64EncodedLength(n));
        EXPECT_STREQ(text.data(), reference.data());

        // The spare byte keeps the array from being empty when n is 0. The decoder is still told
        // n, so the exact size has to suffice.
        std::vector<uint8_t> back(static_cast<size_t>(n) + 1);
        EXPECT_EQ(base64Decode(text.data(), base64EncodedLength(n), back.data(), n), n);
        back.resize(static_cast<size_t>(n));
        EXPECT_EQ(back, bytes);
    }
}

TEST(Base64Test, EncodesAndDecodesThroughABuffer) {
    std::array<uint8_t, 12> memory;
    memory.fill('#');
    // The limit of 11 leaves the twelfth byte as a guard. Starting at 2, eight characters end at
    // position 10, and the '#' there shows that no terminator is written.
    Buffer buffer(memory.data(), 11, nativeOrder());
    buffer.setPosition(2);
    base64EncodeTo("foob", 4, buffer);
    EXPECT_EQ(buffer.position(), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory.data()), 12), "##Zm9vYg==##");

    base64EncodeTo("f", 1, buffer); // past the limit: only the first character fits
    EXPECT_EQ(buffer.position(), 14);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory.data()), 12), "##Zm9vYg==Z#");

    std::array<uint8_t, 6> plain{};
    Buffer target(plain.data(), 6, nativeOrder());
    target.setPosition(1);
    // Six bytes decoded from position 1 reach one past the limit: the final 'r' is dropped, yet
    // the position becomes 7.
    base64DecodeTo("Zm9vYmFy", 8, target);
    EXPECT_EQ(target.position(), 7);
    EXPECT_EQ(plain, (std::array<uint8_t, 6>{0, 'f', 'o', 'o', 'b', 'a'}));
}
