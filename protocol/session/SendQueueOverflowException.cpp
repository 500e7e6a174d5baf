#include "protocol/session/SendQueueOverflowException.h"

SendQueueOverflowException::SendQueueOverflowException(const char* function)
    : Exception("SendQueueOverflowException", "..\\protocol\\CommonSession", 98, function, 0, nullptr,
                nullptr) {}
