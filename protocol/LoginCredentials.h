#pragma once

#include <cstdint>

// The account a session logs in with. The user id is a text of at most 16 characters; the password holds
// at most 32 bytes. Both fields are zero-padded, so a digest form can always read its full digest size.
struct LoginCredentials {
    // 0: plain texts; 1: both fields hold 16-byte MD5 digests; 2: both hold 32-byte SHA-256 digests.
    enum Form : int32_t { PLAIN = 0, MD5_DIGEST = 1, SHA256_DIGEST = 2 };
    static constexpr int32_t kUserIdLength = 16;
    static constexpr int32_t kPasswordLength = 32;

    LoginCredentials() = default;
    // The user id is cut to 16 characters; a form-2 password is copied as exactly 32 bytes, a form-1 one
    // as exactly 16, a plain one as a text of at most 32 characters.
    LoginCredentials(const char* userId, const void* password, int32_t passwordForm);

    char userId[kPasswordLength + 1] = {};
    uint8_t password[kPasswordLength + 1] = {};
    int32_t passwordForm = PLAIN;
};

// The recorder's answer to a login request.
struct LoginResult {
    enum Code : int32_t {
        UNKNOWN = 0,
        SUCCESS = 1,
        UNKNOWN_USER = 3,
        INVALID_PASSWORD = 4,
        PERMISSION_DENIED = 5
    };

    int32_t code = UNKNOWN;
    uint32_t rights = 0;
    // 0xFFFFFFFF when the reply does not carry it.
    uint32_t auxiliary = 0;

    bool succeeded() const { return code == SUCCESS; }
};
