/*
 * Turns a kit error code into exception text: a message given by the thrower wins, otherwise
 * messageOf picks a fixed one by the code.
 */
#include "codec/hi3511/Hi3511VideoDecoderException.h"

Hi3511VideoDecoderException::Hi3511VideoDecoderException(const char* file, int32_t line, const char* function,
                                                         int32_t code, const char* message)
    : Exception("Hi3511VideoDecoderException", file, line, function, code,
                message != nullptr ? message : messageOf(code), nullptr) {}

// Codes outside -3 ... -1, 0 included, give "Unknown error."; the texts are literals, so the
// pointer stays valid.
const char* Hi3511VideoDecoderException::messageOf(int32_t code) {
    switch (code) {
    case -3:
        return "The decoder handle is null or the pointer to the output structure is null.";
    case -2:
        return "All the remaining pictures in the decoder are output.";
    case -1:
        return "The remaining stream is not enough for a frame, so more stream is needed.";
    default:
        return "Unknown error.";
    }
}
