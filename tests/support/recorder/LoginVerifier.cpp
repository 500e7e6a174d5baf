/*
 * Judges a login request against the configured account and turns the outcome into a result code.
 * verifyLogin reads the request's fields in order and compares them with what saltedDigest makes
 * of the configured user id and password, so both sides must use the same salt and algorithm.
 */
#include "support/recorder/LoginVerifier.h"

#include <cstring>

#include "basekit/BufferException.h"
#include "basekit/Sha256.h"
#include "protocol/util/Md5.h"

std::string saltedDigest(const std::string& text, const uint8_t salt[4], uint8_t algorithm) {
    std::string input = text;
    input.append(reinterpret_cast<const char*>(salt), 4);
    uint8_t digest[32];
    if (algorithm == 0) {
        md5(input.data(), input.size(), digest);
        return std::string(reinterpret_cast<char*>(digest), 16);
    }
    // The hash stops at the first zero byte, so a salt of 01 00 02 03 adds just the 01, whereas
    // MD5 above takes all four bytes.
    sha256(input.data(), strnlen(input.c_str(), input.size()), digest);
    return std::string(reinterpret_cast<char*>(digest), 32);
}

namespace {
std::string readDigest(Packet& packet, int32_t& size) {
    size = packet.get();
    std::string digest(static_cast<size_t>(size), '\0');
    packet.getBytes(digest.data(), size);
    return digest;
}
} // namespace

LoginCheck verifyLogin(Packet& request, const RecorderConfig& config) {
    LoginCheck check;
    try {
        request.prepareBody();
        const uint8_t* salt = config.saltBytes;
        std::string userIdDigest;
        if (!config.accountEncryption) {
            check.plainUserId = request.getString();
            check.userIdMatches = check.plainUserId == config.userId;
        } else {
            userIdDigest = readDigest(request, check.userIdDigestSize);
            check.userIdMatches = userIdDigest == saltedDigest(config.userId, salt, config.algorithm);
        }
        const std::string passwordDigest = readDigest(request, check.passwordDigestSize);
        check.passwordMatches = passwordDigest == saltedDigest(config.password, salt, config.algorithm);
        check.hashName = request.getString();
        check.wellFormed = true;
    } catch (const BufferException&) {
        check.wellFormed = false;
    }
    const char* expectedHash = config.algorithm == 0 ? "md5" : "sha2";
    // The user id is judged first: a malformed request or a wrong user gives 3 even when the
    // password is wrong too, and a right password under the wrong hash name gives 4.
    if (!check.wellFormed || !check.userIdMatches) {
        check.result = 3;
    } else if (!check.passwordMatches || check.hashName != expectedHash) {
        check.result = 4;
    } else {
        check.result = 1;
    }
    return check;
}
