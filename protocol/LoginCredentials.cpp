#include "protocol/LoginCredentials.h"

#include <cstring>

LoginCredentials::LoginCredentials(const char* id, const void* secret, int32_t form) : passwordForm(form) {
    if (id) {
        std::memcpy(userId, id, strnlen(id, kUserIdLength));
    }
    if (!secret) {
        return;
    }
    if (form == SHA256_DIGEST) {
        std::memcpy(password, secret, kPasswordLength);
    } else {
        const char* text = static_cast<const char*>(secret);
        std::memcpy(password, text, strnlen(text, kPasswordLength));
    }
}
