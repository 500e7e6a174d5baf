/*
 * Turns the typed password into login bytes, either by decoding hexadecimal text or by cutting
 * plain text to length.
 */
#include "zoneconfig/LoginPassword.h"

namespace zoneconfig {
namespace {
constexpr size_t kPasswordBytes = 32;

// Gives -1 for other characters, since 0 is a valid digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}
} // namespace

std::vector<uint8_t> loginPassword(const std::string& password, int32_t encryptionType) {
    if (encryptionType != 2) {
        const size_t length = std::min(password.size(), kPasswordBytes);
        return std::vector<uint8_t>(password.begin(), password.begin() + static_cast<long>(length));
    }
    // The fixed, even length also keeps password[i + 1] in range below.
    if (password.size() != 2 * kPasswordBytes) {
        return {};
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < password.size(); i += 2) {
        const int high = hexValue(password[i]);
        const int low = hexValue(password[i + 1]);
        if (high < 0 || low < 0) {
            return {};
        }
        // For example, "3f" gives 3 << 4 | 15 = 63.
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

} // namespace zoneconfig
