#pragma once

#include <cstdint>
#include <string>

// The salt of stored password digests: the bytes 27 38 05 91 in memory order.
constexpr uint32_t kPasswordSalt = 0x91053827u;

// The stored form of a password: 64 lower-case hexadecimal digits of its salted SHA-256 digest.
std::string passwordDigest(const std::string& password);
// Whether the text has the form of a stored digest.
bool isPasswordDigest(const std::string& text);

// The stored form of a recoverable text: its CipherAES encryption under the key text, in Base64. Throws
// Exception when the cipher fails.
std::string encipherText(const std::string& text, const std::string& keyText);
// Recovers a text stored by encipherText; false, with text untouched, when stored is not such a text
// (for instance a text written before it was protected).
bool decipherText(const std::string& stored, const std::string& keyText, std::string& text);
