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
    } else if (form == MD5_DIGEST) {
        // A digest may hold zero bytes: copied whole, never as a text.
        std::memcpy(password, secret, 16);
    } else {
        const char* text = static_cast<const char*>(secret);
        std::memcpy(password, text, strnlen(text, kPasswordLength));
    }
}
