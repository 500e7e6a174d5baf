#pragma once

#include <cstdint>

#include "basekit/Exception.h"

// A failure of the chip kit's H.264 decoder in the Hi3511 decoder; without a message the code selects one.
class Hi3511VideoDecoderException : public Exception {
public:
    Hi3511VideoDecoderException(const char* file, int32_t line, const char* function, int32_t code,
                                const char* message = nullptr);

    // The kit's H.264 decoder codes, shared with the Hi3531 decoder.
    static const char* messageOf(int32_t code);
};
