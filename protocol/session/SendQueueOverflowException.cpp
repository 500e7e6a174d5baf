/*
 * Reports a full send lane with error code 0, naming either a fixed throw site or one given by the
 * caller.
 */
#include "protocol/session/SendQueueOverflowException.h"

SendQueueOverflowException::SendQueueOverflowException(const char* function)
    : Exception("SendQueueOverflowException", "..\\protocol\\CommonSession", 98, function, 0, nullptr,
                nullptr) {}

SendQueueOverflowException::SendQueueOverflowException(const char* file, int32_t line, const char* function)
    : Exception("SendQueueOverflowException", file, line, function, 0, nullptr, nullptr) {}
