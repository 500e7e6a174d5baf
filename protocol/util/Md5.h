#pragma once

#include <cstddef>
#include <cstdint>

// The MD5 digest (RFC 1321) of length bytes into digest[16].
void md5(const void* data, size_t length, uint8_t digest[16]);
