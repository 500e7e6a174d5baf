/*
 * Turns a result code of the voice encoder into an exception with a fixed message. The number goes
 * to the base class as well, so codes that share the fallback message can still be told apart.
 */
#include "codec/hi3511/Hi3511AudioEncoderException.h"

#include "platform/chipkit/VoiceCodec.h"

using namespace platform::chipkit;

// messageOf is static, so it can be called here before the base class is constructed.
Hi3511AudioEncoderException::Hi3511AudioEncoderException(const char* className, const char* file,
                                                         int32_t line, const char* function, int32_t code)
    : Exception(className, file, line, function, code, messageOf(code), "") {}

const char* Hi3511AudioEncoderException::messageOf(int32_t code) {
    switch (code) {
    case VoiceErrorEncoderType:
        return "The encoder type is invalid.";
    case VoiceErrorFrameLength:
        return "The length of the data frame is invalid.";
    case VoiceErrorEncoderPointer:
        return "The pointer to the encoder is invalid.";
    case VoiceErrorInputBuffer:
        return "The input buffer is invalid.";
    case VoiceErrorOutputBuffer:
        return "The output buffer is invalid.";
    default:
        return "Unknown error.";
    }
}
