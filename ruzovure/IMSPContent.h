#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Wide text to request content: Base64 of its UTF-16LE units for encoding 2, else the trimmed
// narrow text.
std::string EncodeContent(const std::u16string& text, int32_t encoding);
// Response content to wide text: for encoding 2 the Base64-decoded bytes read as narrow text up to
// the first zero byte, else the narrow text itself.
std::u16string DecodeContent(int32_t encoding, const std::string& content);

std::string Base64Encode(const uint8_t* bytes, size_t count);
// Stops at the first "=" or the first character outside the alphabet.
std::vector<uint8_t> Base64Decode(const std::string& text);

// A base-16 number, most significant digit first; a character that is no digit counts as 0.
int32_t ParseHex(const std::string& text);
