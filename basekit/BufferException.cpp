/*
 * Turns a refused buffer access into an exception whose text the object owns, so the message
 * outlives the arguments it was built from.
 */
#include "basekit/BufferException.h"

#include <cinttypes>
#include <cstdio>

BufferException::BufferException(const char* className, const char* file, int32_t line, const char* function,
                                 int64_t offset, int64_t size, int64_t end)
    : Exception(className, file, line, function, 0, nullptr, nullptr) {
    // Three numbers of at most 20 characters and 47 fixed characters make 107, so the text is
    // never cut.
    char text[128];
    std::snprintf(text, sizeof text,
                  "%" PRId64 " bytes at offset %" PRId64 " lie outside the %" PRId64 " usable bytes", size,
                  offset, end);
    _text = text;
}

BufferException::BufferException(const char* className, const char* file, int32_t line, const char* function,
                                 const char* message)
    : Exception(className, file, line, function, 0, nullptr, nullptr), _text(message ? message : "") {}
