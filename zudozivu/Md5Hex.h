#pragma once

#include <cstddef>
#include <string>

namespace zudozivu {

// The MD5 digest of the bytes as 32 upper-case hexadecimal digits.
std::string Md5Hex(const void* bytes, std::size_t length);

} // namespace zudozivu
