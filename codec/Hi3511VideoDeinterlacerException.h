#pragma once

#include <cstdint>

#include "basekit/Exception.h"

// A failure of the chip kit's deinterlacer; without a message the code selects one.
class Hi3511VideoDeinterlacerException : public Exception {
public:
    Hi3511VideoDeinterlacerException(const char* file, int32_t line, const char* function, int32_t code,
                                     const char* message = nullptr);

    static const char* messageOf(int32_t code);
};
