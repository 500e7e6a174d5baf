/*
 * Checks that a length fits int32_t and has data behind it; length 0 needs no pointer.
 */
#include "codec/IVideoDecoder.h"

#include "codec/MediaFrame.h"

bool IVideoDecoder::readable(const MediaFrame& frame, uint64_t length) {
    return length <= INT32_MAX && (length == 0 || frame.payload() != nullptr);
}
