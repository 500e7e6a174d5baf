/*
 * Carries a kit error of the Hi3531 decoder; without its own message it borrows the text for the
 * code from the Hi3511 exception.
 */
#include "codec/hi3531/Hi3531VideoDecoderException.h"

#include "codec/hi3511/Hi3511VideoDecoderException.h"

Hi3531VideoDecoderException::Hi3531VideoDecoderException(const char* file, int32_t line, const char* function,
                                                         int32_t code, const char* message)
    : Exception("Hi3531VideoDecoderException", file, line, function, code,
                message != nullptr ? message : Hi3511VideoDecoderException::messageOf(code), nullptr) {}
