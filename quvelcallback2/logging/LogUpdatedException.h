#pragma once

#include "basekit/Exception.h"

// Rows were written to the log since the reader's last query, so its pages no longer line up.
class LogUpdatedException : public Exception {
public:
    LogUpdatedException(const char* className, const char* file, int32_t line, const char* function)
        : Exception(className, file, line, function, 0, "log updated", nullptr) {}
};
