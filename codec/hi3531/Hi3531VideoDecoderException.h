#pragma once

#include <cstdint>

#include "basekit/Exception.h"

// A failure of the chip kit's H.264 decoder in the Hi3531 decoder; without a message the code selects one.
class Hi3531VideoDecoderException : public Exception {
public:
    Hi3531VideoDecoderException(const char* file, int32_t line, const char* function, int32_t code,
                                const char* message = nullptr);
};
