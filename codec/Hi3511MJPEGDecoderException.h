#pragma once

#include <cstdint>

#include "basekit/Exception.h"

// A failure of the chip kit's MJPEG decoder; without a message the code selects one.
class Hi3511MJPEGDecoderException : public Exception {
public:
    Hi3511MJPEGDecoderException(const char* file, int32_t line, const char* function, int32_t code,
                                const char* message = nullptr);

    static const char* messageOf(int32_t code);
};
