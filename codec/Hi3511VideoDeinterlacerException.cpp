/*
 * Builds the exception for a failed deinterlacing step, taking the caller's message or else the
 * text that messageOf() finds for the code.
 */
#include "codec/Hi3511VideoDeinterlacerException.h"

Hi3511VideoDeinterlacerException::Hi3511VideoDeinterlacerException(const char* file, int32_t line,
                                                                   const char* function, int32_t code,
                                                                   const char* message)
    : Exception("Hi3511VideoDeinterlacerException", file, line, function, code,
                message != nullptr ? message : messageOf(code), nullptr) {}

// Codes -5 to -1 have their own text; others, 0 included, give the default one. The result is a
// string literal and must not be freed.
const char* Hi3511VideoDeinterlacerException::messageOf(int32_t code) {
    switch (code) {
    case -5:
        return "The input OSD number is invalid.";
    case -4:
        return "What is input not the field flag.";
    case -3:
        return "The input pointer is null.";
    case -2:
        return "The width or the height of the input or output picture is invalid.";
    case -1:
        return "Failed ot create the space.";
    default:
        return "Unknown error.";
    }
}
