#pragma once

#include <cstdint>

#include "basekit/Exception.h"

// A failed invariant check; the message is the checked expression.
class AssertionFailException : public Exception {
public:
    AssertionFailException(const char* file, int32_t line, const char* function, const char* expression)
        : Exception("AssertionFailException", file, line, function, 0, expression, "") {}
};

// The process-wide check switch: off at start; the correction at open turns it on for a while.
bool assertionsEnabled();
void setAssertionsEnabled(bool enabled);

// Checks an invariant while the switch is on.
#define ASSERT_INVARIANT(expression)                                                                          \
    do {                                                                                                   \
        if (assertionsEnabled() && !(expression)) {                                                        \
            throw AssertionFailException(__FILE__, __LINE__, __PRETTY_FUNCTION__, #expression);             \
        }                                                                                                  \
    } while (false)
