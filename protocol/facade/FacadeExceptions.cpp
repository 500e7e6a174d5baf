/*
 * Passes each exception's name and throwing place to Exception; the handle exception uses a fixed
 * source path, the packet exception its caller's.
 */
#include "protocol/facade/FacadeExceptions.h"

InvalidSessionHandleException::InvalidSessionHandleException(int32_t line, const char* function)
    : Exception("InvalidSessionHandleException", "..\\protocol\\CommonFacade", line, function, 0, nullptr,
                nullptr) {}

UnsupportedPacketException::UnsupportedPacketException(const char* file, int32_t line, const char* function)
    : Exception("UnsupportedPacketException", file, line, function, 0, nullptr, nullptr) {}
