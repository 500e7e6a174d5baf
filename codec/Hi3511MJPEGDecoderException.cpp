/*
 * Builds the exception for a failed MJPEG decode, taking the caller's message or else the text for
 * the code.
 */
#include "codec/Hi3511MJPEGDecoderException.h"

Hi3511MJPEGDecoderException::Hi3511MJPEGDecoderException(const char* file, int32_t line, const char* function,
                                                         int32_t code, const char* message)
    : Exception("Hi3511MJPEGDecoderException", file, line, function, code,
                message != nullptr ? message : messageOf(code), nullptr) {}

// The texts are string literals, so the pointer stays valid for the whole run. Codes without a
// case, 0 included, give "Unknown error."
const char* Hi3511MJPEGDecoderException::messageOf(int32_t code) {
    switch (code) {
    case -2:
        return "The input parameters of a function are incorret.";
    case -1:
        return "The decoding is interrupted due to the input stream error and no picture is output.";
    default:
        return "Unknown error.";
    }
}
