#pragma once

#include <cstdint>

class MediaFrame;

// The bytes of an audio frame's payload after a header of headerBytes; not valid when the frame has no
// data or its payload is shorter than the header.
struct AudioPayload {
    bool valid;
    const uint8_t* data;
    int32_t bytes;
};

AudioPayload audioPayload(const MediaFrame& frame, int32_t headerBytes);
