#pragma once

#include <array>
#include <cstdint>
#include <string>

using MacAddress = std::array<uint8_t, 6>;

// The tick count minus the start, in unsigned 32-bit arithmetic (right across the counter's wrap).
uint32_t elapsedMilliseconds(uint32_t start);

// Standard base64 (RFC 4648 alphabet, "=" padding) of the text.
std::string base64Text(const std::string& plain);

// Standard base64 of the user, ":" and the password.
std::string encodeBasicCredentials(const char* user, const char* password);

// The text with every byte outside RFC 3986's unreserved characters written as "%XX", so that it stays
// one value of a query string.
std::string percentEncode(const char* text);

// Copies at most maxLength characters of the text into the result and terminates it.
void copyBounded(char* result, const char* text, std::size_t maxLength);

// The six bytes in their order, each with the printf pattern (such as "%02X"), joined by the separator.
std::string macText(const MacAddress& mac, const char* bytePattern, const char* separator);

// Raises DdnsException code 0 when a text bound for one line of a request holds a line break, which
// would add lines of its own.
void requireSingleLine(const char* text);
