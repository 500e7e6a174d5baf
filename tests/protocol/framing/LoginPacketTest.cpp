/*
 * Checks login packets byte by byte and the reading of login replies. Each build test works out
 * the expected body itself from the salt, the digest helpers and literal bytes, then compares it
 * with what ClientPacketAnalyzer wrote behind the 8-byte header. A body holds the user id, the
 * password digest and the algorithm's name, padded to a multiple of four. The tests vary three
 * inputs of buildLogin: the form in which the password is stored, the algorithm (0 for MD5, 1 for
 * SHA-256) and whether the user id is hashed too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PacketBytes.h"
#include "basekit/BufferException.h"
#include "basekit/Sha256.h"
#include "protocol/ClientPacketAnalyzer.h"
#include "protocol/LoginCredentials.h"
#include "protocol/PacketType.h"
#include "protocol/util/Md5.h"

namespace {
const uint8_t kSalt[4] = {0x11, 0x22, 0x33, 0x44};

std::vector<uint8_t> md5Of(const std::vector<uint8_t>& input) {
    // Sized beforehand, because md5 writes 16 bytes through a bare pointer.
    std::vector<uint8_t> digest(16);
    md5(input.data(), input.size(), digest.data());
    return digest;
}

std::vector<uint8_t> sha256Of(const std::vector<uint8_t>& input) {
    std::vector<uint8_t> digest(32);
    sha256(input.data(), input.size(), digest.data());
    return digest;
}

// The text goes in without its terminating zero, the salt as raw bytes. A smaller saltBytes gives
// the input of a hash that stops early in the salt.
std::vector<uint8_t> textAndSalt(const char* text, const uint8_t* salt, size_t saltBytes = 4) {
    std::vector<uint8_t> out(text, text + std::strlen(text));
    out.insert(out.end(), salt, salt + saltBytes);
    return out;
}

std::vector<uint8_t> body(Packet& packet) {
    std::vector<uint8_t> all = sentBytes(packet);
    // Skips the header, so the packet must have been finished with end() first; otherwise there
    // may be fewer than eight bytes to skip.
    return std::vector<uint8_t>(all.begin() + 8, all.end());
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
}
} // namespace

TEST(LoginPacketTest, PlainUserIdAndSaltedMd5Password) {
    ClientPacketAnalyzer analyzer;
    Packet packet;
    ASSERT_TRUE(analyzer.buildLogin(packet, LoginCredentials("ab", "secret", 0), kSalt, 0, false));
    EXPECT_EQ(COMMON_MESSAGE_REQUEST_LOGIN, packet.type());
    EXPECT_EQ(28, packet.bodyLength());
    // The id takes five bytes (two of length, "ab", a zero), so the 16 is a one-byte digest
    // length. With 16 digest bytes and six for "md5", that makes 28, which needs no padding.
    std::vector<uint8_t> expected = bytes({0, 2, 'a', 'b', 0, 16});
    append(expected, md5Of(textAndSalt("secret", kSalt)));
    append(expected, bytes({0, 3, 'm', 'd', '5', 0}));
    EXPECT_EQ(expected, body(packet));
}

TEST(LoginPacketTest, HashedUserIdWithSha256) {
    ClientPacketAnalyzer analyzer;
    Packet packet;
    ASSERT_TRUE(analyzer.buildLogin(packet, LoginCredentials("admin", "pw", 0), kSalt, 1, true));
    // A hashed id has the same form as the password, one length byte and then the digest, in place
    // of the two-byte length and text of a plain id.
    std::vector<uint8_t> expected = bytes({32});
    append(expected, sha256Of(textAndSalt("admin", kSalt)));
    expected.push_back(32);
    append(expected, sha256Of(textAndSalt("pw", kSalt)));
    append(expected, bytes({0, 4, 's', 'h', 'a', '2', 0, 0, 0, 0})); // 73 bytes padded to 76
    EXPECT_EQ(expected, body(packet));
}

TEST(LoginPacketTest, ZeroSaltByteEndsTheSha256InputButNotTheMd5Input) {
    const uint8_t salt[4] = {0x7F, 0x00, 0x01, 0x02};
    ClientPacketAnalyzer analyzer;
    Packet sha;
    analyzer.buildLogin(sha, LoginCredentials("u", "pw", 0), salt, 1, false);
    std::vector<uint8_t> shaBody = body(sha);
    // The salt's second byte is zero, so SHA-256 covers "pw" and 0x7F, three bytes, while MD5
    // below covers all six. The digest starts at offset 5: four bytes for the id "u" and one for
    // the digest length.
    EXPECT_EQ(sha256Of(textAndSalt("pw", salt, 1)),
              std::vector<uint8_t>(shaBody.begin() + 5, shaBody.begin() + 37));

    Packet md;
    analyzer.buildLogin(md, LoginCredentials("u", "pw", 0), salt, 0, false);
    std::vector<uint8_t> mdBody = body(md);
    EXPECT_EQ(md5Of(textAndSalt("pw", salt)), std::vector<uint8_t>(mdBody.begin() + 5, mdBody.begin() + 21));
}

TEST(LoginPacketTest, StoredDigestsGoAsTheyAreWhenTheKindMatches) {
    uint8_t stored[32];
    for (int i = 0; i < 32; ++i) {
        stored[i] = static_cast<uint8_t>(0xA0 + i);
    }
    ClientPacketAnalyzer analyzer;
    Packet packet;
    // Kind 2 is a stored SHA-256 digest and matches algorithm 1, so its 32 bytes go out without
    // being salted or hashed again.
    ASSERT_TRUE(analyzer.buildLogin(packet, LoginCredentials("op", stored, 2), kSalt, 1, false));
    std::vector<uint8_t> expected = bytes({0, 2, 'o', 'p', 0, 32});
    expected.insert(expected.end(), stored, stored + 32);
    append(expected, bytes({0, 4, 's', 'h', 'a', '2', 0, 0, 0, 0})); // 45 bytes padded to 48
    EXPECT_EQ(expected, body(packet));

    // A user id "hashed" from a short text reads only the zero-padded field, never past it.
    Packet hashedId;
    ASSERT_TRUE(analyzer.buildLogin(hashedId, LoginCredentials("op", stored, 2), kSalt, 1, true));
    std::vector<uint8_t> idBody = body(hashedId);
    std::vector<uint8_t> field = bytes({32, 'o', 'p'});
    field.resize(33, 0);
    EXPECT_EQ(field, std::vector<uint8_t>(idBody.begin(), idBody.begin() + 33));
}

TEST(LoginPacketTest, MismatchedStoredFormSendsNoCredentialsAndUnknownKindBuildsNothing) {
    ClientPacketAnalyzer analyzer;
    Packet packet;
    ASSERT_TRUE(analyzer.buildLogin(packet, LoginCredentials("op", "0123456789abcdef", 1), kSalt, 1, false));
    // Kind 1 doesn't fit algorithm 1, so the password is left out together with its length byte:
    // the name's length, 0 4, follows directly on the zero that ends "op". The user id is still
    // sent, and the call still returns true.
    EXPECT_EQ(bytes({0, 2, 'o', 'p', 0, 0, 4, 's', 'h', 'a', '2', 0}), body(packet));

    Packet untouched;
    EXPECT_FALSE(analyzer.buildLogin(untouched, LoginCredentials("op", "pw", 0), kSalt, 2, false));
    // A refused algorithm must leave the packet unwritten, not half built.
    EXPECT_EQ(0, untouched.position());
}

// A reply is one code byte, four bytes of rights and, in the first case, four more for the
// auxiliary value. Code 7 is read as 0, whereas 1 and 4 are kept.
TEST(LoginPacketTest, LoginReplyCodesRightsAndAuxiliary) {
    struct Case {
        std::vector<uint8_t> body;
        int32_t code;
        uint32_t rights;
        uint32_t auxiliary;
    } cases[] = {
        {bytes({1, 0, 0, 0x01, 0x02, 0, 0, 0, 7}), 1, 0x102, 7},
        {bytes({4, 0xFF, 0xFF, 0xFF, 0xFF}), 4, 0xFFFFFFFF, 0xFFFFFFFF},
        {bytes({7, 0, 0, 0, 0}), 0, 0, 0xFFFFFFFF},
        {bytes({0, 0, 0, 0, 1}), 0, 1, 0xFFFFFFFF},
    };
    ClientPacketAnalyzer analyzer;
    for (const Case& c : cases) {
        Packet packet;
        packet.begin(COMMON_MESSAGE_RESPONSE_LOGIN);
        packet.putBytes(c.body.data(), static_cast<int32_t>(c.body.size()));
        // Padding brings the five-byte bodies to eight. The three extra zeros must not be taken
        // for an auxiliary value, which stays 0xFFFFFFFF.
        packet.end(true);
        LoginResult result;
        ASSERT_TRUE(analyzer.parseLoginReply(packet, result));
        EXPECT_EQ(c.code, result.code);
        EXPECT_EQ(c.rights, result.rights);
        EXPECT_EQ(c.auxiliary, result.auxiliary);
    }
    Packet shortReply;
    shortReply.begin(COMMON_MESSAGE_RESPONSE_LOGIN);
    // The code alone, without the four bytes of rights, is an error and not a reply with zero
    // rights.
    shortReply.put(1);
    shortReply.end(false);
    LoginResult result;
    EXPECT_THROW(analyzer.parseLoginReply(shortReply, result), BufferException);
}

TEST(LoginPacketTest, CredentialsCutTheUserIdAndKeepBinaryPasswords) {
    LoginCredentials plain("abcdefghijklmnopqrstuvwxyz", "p", 0);
    EXPECT_STREQ("abcdefghijklmnop", plain.userId);
    uint8_t digest[32] = {0, 1, 2};
    LoginCredentials binary("id", digest, 2);
    // Compared as memory because the digest starts with a zero byte; a text copy or comparison
    // would stop there.
    EXPECT_EQ(0, std::memcmp(binary.password, digest, 32));
}
