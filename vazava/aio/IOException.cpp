/*
 * Hands the throw site to SystemException and stores the transfer's handle, offset and length as
 * given.
 */
#include "vazava/aio/IOException.h"

IOException::IOException(const char* className, const char* file, int32_t line, const char* function,
                         int32_t handle, uint64_t offset, uint32_t length)
    : SystemException(className, file, line, function), _handle(handle), _offset(offset), _length(length) {}
