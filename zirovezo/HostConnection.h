#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/facade/ConnectionInfo.h"

// The password type whose password text is 64 hexadecimal digits of a 32-byte digest.
constexpr int32_t kDigestPasswordType = 2;

// The password bytes of a site: a digest type takes exactly 64 hexadecimal digits as 32 bytes (anything
// else gives none and false); any other type takes the text's bytes in the ANSI code page, at most 32.
bool passwordBytes(const std::wstring& password, int32_t encType, std::string& bytes);

// The site's connection data as the host gives it; none for a password its type refuses.
std::unique_ptr<ConnectionInfo> hostConnection(const std::wstring& address, int16_t port, const std::wstring& user,
                                               const std::wstring& password, int16_t encType);
