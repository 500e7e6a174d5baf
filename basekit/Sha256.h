#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kSha256DigestSize = 32;

// The SHA-256 digest of length bytes into out (32 bytes). Returns true.
bool sha256(const void* bytes, size_t length, uint8_t* out);
// The digest of the text's bytes, without its terminator, into out (32 bytes). Returns true.
bool sha256Digest(const char* text, uint8_t* out);
// The digest of the text's bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(const char* text);
// sha256Hex of the text followed by the salt's bytes in memory order, up to its first zero byte.
std::string saltedSha256Hex(const char* text, uint32_t salt);
