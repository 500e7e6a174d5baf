#pragma once

#include <cstdint>

// A four-character code: the first four characters of the text as the bytes of a u32 in memory, in text
// order. A shorter text is padded with zero bytes.
uint32_t fourCC(const char* text);
