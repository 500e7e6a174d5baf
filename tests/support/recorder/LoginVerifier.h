#pragma once

#include <cstdint>
#include <string>

#include "protocol/Packet.h"
#include "support/recorder/RecorderConfig.h"

// The recorder's check of a login request: what the client sent and the result code it earns.
struct LoginCheck {
    bool wellFormed = false;
    std::string plainUserId; // empty when the user id came as a digest
    int32_t userIdDigestSize = 0;
    int32_t passwordDigestSize = 0;
    std::string hashName;
    bool userIdMatches = false;
    bool passwordMatches = false;
    // 1 accepted, 3 unknown user, 4 invalid password.
    int32_t result = 0;
};

// Parses a COMMON_MESSAGE_REQUEST_LOGIN and compares it with the account, the salt and the algorithm
// of the configuration.
LoginCheck verifyLogin(Packet& request, const RecorderConfig& config);

// The salted digest a recorder expects of a text: MD5 over the text and the 4 salt bytes, or SHA-256 over
// the same bytes taken as a zero-terminated text.
std::string saltedDigest(const std::string& text, const uint8_t salt[4], uint8_t algorithm);
