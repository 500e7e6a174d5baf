#pragma once

#include <cstdint>

// Codes of the recorders' audio kinds.
class AudioInfo {
public:
    // fourCC of the code; while assertions are on, a code that is not four characters long raises
    // AssertionFailException.
    static uint32_t makeFourCC(const char* code);
};
