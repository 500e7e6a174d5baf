/*
 * Checks the AES cipher, the enciphered text built on it and the salted password digest. Text goes
 * through encipherText() to Base64 and comes back through decipherText(), which answers false for
 * a text that was not made with the given key. One expected value is a fixed string, so a change
 * of key, cipher mode or padding fails here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "appdata/CipherAES.h"
#include "appdata/StoredSecrets.h"
#include "basekit/Sha256.h"

TEST(CipherAESTest, OutputIsPaddedToWholeBlocks) {
    CipherAES cipher;
    EXPECT_EQ(cipher.getBlockSize(), 16);
    uint8_t input[32] = {};
    uint8_t output[64];
    // Padding is added even to full blocks: 16 bytes become 32, while 15 bytes and none at all
    // become 16. An output buffer therefore needs up to 16 bytes more than its input.
    EXPECT_EQ(cipher.encrypt(input, 16, output), 32);
    EXPECT_EQ(cipher.encrypt(input, 15, output), 16);
    EXPECT_EQ(cipher.encrypt(input, 0, output), 16);
}

TEST(CipherAESTest, DecryptReversesEncryptAndRefusesAWrongKeyOrPadding) {
    const char text[] = "Administrator";
    uint8_t encrypted[32];
    uint8_t decrypted[48];
    CipherAES cipher;
    const int32_t size = cipher.encrypt(reinterpret_cast<const uint8_t*>(text), 13, encrypted);
    ASSERT_EQ(size, 16);
    ASSERT_EQ(cipher.decrypt(encrypted, size, decrypted), 13);
    EXPECT_EQ(std::memcmp(decrypted, text, 13), 0);
    // The message is looked for in standard output, so the capture has to begin before the failing
    // calls.
    testing::internal::CaptureStdout();
    EXPECT_EQ(CipherAES("another").decrypt(encrypted, size, decrypted), -1);
    EXPECT_EQ(cipher.decrypt(encrypted, 15, decrypted), -1); // not a whole block
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("ERR: EVP_DecryptFinal() - "), std::string::npos);
    EXPECT_TRUE(cipher.matches(reinterpret_cast<const uint8_t*>(text), 13, encrypted, 0));
    EXPECT_FALSE(CipherAES("x").matches(reinterpret_cast<const uint8_t*>(text), 13, encrypted, 0));
}

TEST(StoredSecretsTest, EncipheredTextIsAes128EcbOfTheDefaultKeyInBase64) {
    // openssl enc -aes-128-ecb -K 71757a69620000000000000000000000 -base64 of "Administrator"
    EXPECT_EQ(encipherText("Administrator", CipherAES::defaultKey()), "rymM03gAKroNyQ+Q3c/ZuQ==");
    // 300 bytes pad to 304 and give 408 Base64 characters. The empty text still yields one block,
    // so even it differs from its stored form.
    for (const std::string& text :
         std::vector<std::string>{"", "a", "0123456789abcdef", "100% Café's", std::string(300, 'x')}) {
        const std::string stored = encipherText(text, "other key");
        EXPECT_NE(stored, text);
        std::string back = "untouched";
        ASSERT_TRUE(decipherText(stored, "other key", back)) << text;
        EXPECT_EQ(back, text);
    }
}

TEST(StoredSecretsTest, TextsThatWereNeverEncipheredAreNotRecovered) {
    testing::internal::CaptureStdout();
    // The last text is valid Base64 but decodes to 18 bytes, which is no whole number of 16-byte
    // blocks.
    for (const char* legacy :
         {"", "Administrator", "admin", "1234", "secret16chars!!!", "abcdefghijklmnopqrstuvwx"}) {
        std::string text = "untouched";
        EXPECT_FALSE(decipherText(legacy, CipherAES::defaultKey(), text)) << legacy;
        EXPECT_EQ(text, "untouched");
    }
    std::string text;
    EXPECT_FALSE(decipherText(encipherText("name", "key one"), "key two", text));
    testing::internal::GetCapturedStdout();
}

TEST(StoredSecretsTest, PasswordDigestIsSaltedSha256Hex) {
    // The four salt bytes follow the password's own bytes before hashing.
    EXPECT_EQ(passwordDigest("1234"), sha256Hex("1234\x27\x38\x05\x91"));
    EXPECT_TRUE(isPasswordDigest(passwordDigest("")));
    // One digit short, a letter beyond f and upper case each disqualify a text.
    EXPECT_FALSE(isPasswordDigest(std::string(63, 'a')));
    EXPECT_FALSE(isPasswordDigest(std::string(64, 'g')));
    EXPECT_FALSE(isPasswordDigest(std::string(64, 'A')));
    EXPECT_TRUE(isPasswordDigest(std::string(64, 'f')));
}
