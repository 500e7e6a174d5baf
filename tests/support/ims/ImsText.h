#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Text helpers of the integration-server simulator, written apart from the client library.
namespace ims {

std::string toUtf8(const std::u16string& text);
std::u16string fromUtf8(const std::string& text);
std::string base64Encode(const std::string& bytes);
// Strict decoding of a padded text; stops at the first character outside the alphabet.
std::string base64Decode(const std::string& text);
// UTF-16 little-endian bytes to text.
std::u16string fromUtf16Le(const std::string& bytes);
// The text with &, < and > escaped.
std::u16string escapeXml(const std::u16string& text);

} // namespace ims
