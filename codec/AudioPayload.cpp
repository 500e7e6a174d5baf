/*
 * Points past a frame's header without copying, so the frame's payload must outlive the result.
 */
#include "codec/AudioPayload.h"

#include <limits>

#include "codec/MediaFrame.h"

AudioPayload audioPayload(const MediaFrame& frame, int32_t headerBytes) {
    const uint32_t size = frame.payloadSize();
    // The limit is tested first so that the cast cannot turn negative.
    if (frame.payload() == nullptr || size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
        static_cast<int32_t>(size) < headerBytes) {
        return {false, nullptr, 0};
    }
    return {true, frame.payload() + headerBytes, static_cast<int32_t>(size) - headerBytes};
}
