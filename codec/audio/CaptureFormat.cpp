/*
 * Maps a sample type to an OpenAL format with the channel count and sample width that match it.
 */
#include "codec/audio/CaptureFormat.h"

#include <AL/al.h>

CaptureFormat CaptureFormat::of(int32_t sampleType) {
    switch (sampleType) {
    case 0:
        return {AL_FORMAT_MONO8, 1, 8};
    case 1:
        return {AL_FORMAT_MONO16, 1, 16};
    case 2:
        return {AL_FORMAT_STEREO8, 2, 8};
    default:
        return {AL_FORMAT_STEREO16, 2, 16};
    }
}
