/*
 * Builds the login request from the credentials and the recorder's salt, and decodes the answer to
 * it. Plain credentials are hashed together with the salt here, while stored digests are copied
 * out as they are. The body runs user id, password digest, hash name, and each digest follows its
 * own length byte. No state is kept between the calls; everything passes through the arguments.
 */
#include "protocol/ClientPacketAnalyzer.h"

#include <cstring>

#include "basekit/Sha256.h"
#include "protocol/LoginCredentials.h"
#include "protocol/Packet.h"
#include "protocol/PacketType.h"
#include "protocol/util/Md5.h"

namespace {
constexpr int32_t kMd5 = 0;
constexpr int32_t kSha256 = 1;

int32_t digestSize(int32_t hashKind) {
    return hashKind == kMd5 ? 16 : static_cast<int32_t>(kSha256DigestSize);
}

// The digest of the text and the salt, behind its length byte. SHA-256 reads the pair as one
// zero-terminated text, so it ends at the first zero byte of the salt.
void putSaltedDigest(Packet& packet, const char* text, const uint8_t salt[4], int32_t hashKind) {
    // The text's terminator is not copied, so the salt directly follows the last character. With
    // "abc" and the salt bytes 12 00 34 56 (hex), MD5 covers all 7 bytes, but SHA-256 covers only
    // 4.
    const size_t length = std::strlen(text);
    uint8_t input[LoginCredentials::kPasswordLength + 4];
    std::memcpy(input, text, length);
    std::memcpy(input + length, salt, 4);
    uint8_t digest[32];
    if (hashKind == kMd5) {
        md5(input, length + 4, digest);
    } else {
        sha256(input, strnlen(reinterpret_cast<const char*>(input), length + 4), digest);
    }
    packet.put(static_cast<uint8_t>(digestSize(hashKind)));
    packet.putBytes(digest, digestSize(hashKind));
}

// Copies raw bytes without hashing or salting, so the field must hold at least 16 bytes for MD5 or
// 32 for SHA-256.
void putStoredDigest(Packet& packet, const void* field, int32_t hashKind) {
    packet.put(static_cast<uint8_t>(digestSize(hashKind)));
    packet.putBytes(field, digestSize(hashKind));
}
} // namespace

bool ClientPacketAnalyzer::buildLogin(Packet& packet, const LoginCredentials& loginInfo,
                                      const uint8_t salt[4], int32_t hashKind, bool userIdHashed) {
    // Checked before begin, so a refused hash kind leaves the packet untouched.
    if (hashKind != kMd5 && hashKind != kSha256) {
        return false;
    }
    packet.begin(COMMON_MESSAGE_REQUEST_LOGIN);
    if (!userIdHashed) {
        packet.putString(loginInfo.userId);
    }
    const char* password = reinterpret_cast<const char*>(loginInfo.password);
    // The password's form also governs a hashed user id; the id has no form of its own here.
    const int32_t form = loginInfo.passwordForm;
    if (form == LoginCredentials::PLAIN) {
        if (userIdHashed) {
            putSaltedDigest(packet, loginInfo.userId, salt, hashKind);
        }
        putSaltedDigest(packet, password, salt, hashKind);
    } else if ((form == LoginCredentials::MD5_DIGEST && hashKind == kMd5) ||
               (form == LoginCredentials::SHA256_DIGEST && hashKind == kSha256)) {
        if (userIdHashed) {
            putStoredDigest(packet, loginInfo.userId, hashKind);
        }
        putStoredDigest(packet, loginInfo.password, hashKind);
    }
    packet.putString(hashKind == kMd5 ? "md5" : "sha2");
    packet.end(true);
    return true;
}

bool ClientPacketAnalyzer::parseLoginReply(Packet& packet, LoginResult& loginResult) {
    packet.prepareBody();
    const uint8_t code = packet.get();
    loginResult.code =
        code >= 1 && code <= 5 ? static_cast<int32_t>(code) : static_cast<int32_t>(LoginResult::UNKNOWN);
    loginResult.rights = static_cast<uint32_t>(packet.getInt());
    // The rights must be consumed first, since the remaining count decides whether this word
    // exists. All ones stands for its absence.
    loginResult.auxiliary = packet.remaining() >= 4 ? static_cast<uint32_t>(packet.getInt()) : 0xFFFFFFFFu;
    return true;
}
