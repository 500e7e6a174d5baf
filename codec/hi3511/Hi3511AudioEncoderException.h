#pragma once

#include <cstdint>

#include "basekit/Exception.h"

// A failure of the chip kit's voice encoder; the kit's result code selects the message.
class Hi3511AudioEncoderException : public Exception {
public:
    Hi3511AudioEncoderException(const char* className, const char* file, int32_t line, const char* function,
                                int32_t code);
    Hi3511AudioEncoderException(const Hi3511AudioEncoderException& other) = default;

    // The message of a kit code; "Unknown error." for any other.
    static const char* messageOf(int32_t code);
};
