#pragma once

#include "basekit/Exception.h"

// A packet did not fit its send lane (ring space, 1024 packets or the record limit); nothing was queued.
class SendQueueOverflowException : public Exception {
public:
    explicit SendQueueOverflowException(const char* function);
    // Thrown elsewhere than by the session: with the thrower's own site.
    SendQueueOverflowException(const char* file, int32_t line, const char* function);
};
