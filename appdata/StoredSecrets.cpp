/*
 * Turns credentials into the texts kept in the table and back. A digest goes one way and is
 * recognised by its form alone; an enciphered text is encrypted and then put in Base64, and
 * decipherText undoes the two steps in reverse with the same key text.
 */
#include "appdata/StoredSecrets.h"

#include <vector>

#include "appdata/CipherAES.h"
#include "basekit/Base64.h"
#include "basekit/Exception.h"
#include "basekit/Sha256.h"

std::string passwordDigest(const std::string& password) {
    return saltedSha256Hex(password.c_str(), kPasswordSalt);
}

bool isPasswordDigest(const std::string& text) {
    if (text.size() != 64) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string encipherText(const std::string& text, const std::string& keyText) {
    CipherAES cipher(keyText);
    const int32_t length = static_cast<int32_t>(text.size());
    std::vector<uint8_t> encrypted(text.size() + 32);
    const int32_t size =
        cipher.encrypt(reinterpret_cast<const uint8_t*>(text.data()), length, encrypted.data());
    if (size < 0) {
        throw Exception(EXCEPTION_SITE(Exception), 0, "The text could not be enciphered", nullptr);
    }
    // One character more than the encoding needs, cut off by the resize: 16 encrypted bytes give
    // 24 characters in a buffer of 25.
    std::string encoded(static_cast<size_t>(base64EncodedLength(size)) + 1, '\0');
    const int32_t written =
        base64Encode(encrypted.data(), size, encoded.data(), static_cast<int32_t>(encoded.size()));
    encoded.resize(static_cast<size_t>(written));
    return encoded;
}

bool decipherText(const std::string& stored, const std::string& keyText, std::string& text) {
    const int32_t n = static_cast<int32_t>(stored.size());
    // Base64 comes in groups of four and the cipher in blocks of 16 bytes. A plain text of 6
    // characters fails here; one of 8 letters decodes to 6 bytes and fails at the block check.
    if (n == 0 || n % 4 != 0) {
        return false;
    }
    std::vector<uint8_t> decoded(stored.size());
    const int32_t size = base64Decode(stored.data(), n, decoded.data(), n);
    if (size <= 0 || size % 16 != 0) {
        return false;
    }
    std::vector<uint8_t> plain(static_cast<size_t>(size) + 16);
    CipherAES cipher(keyText);
    const int32_t length = cipher.decrypt(decoded.data(), size, plain.data());
    if (length < 0) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(plain.data()), static_cast<size_t>(length));
    return true;
}
