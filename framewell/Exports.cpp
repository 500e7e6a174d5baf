// The exported functions: thin shims over the library's objects; no exception leaves them.
#include "Framewell.h"

#include "CDecoder.h"
#include "CEncoder.h"
#include "CPlug.h"
#include "HwDecoding.h"

#include <memory>

namespace {

constexpr int kProbeWidth = 1920;
constexpr int kProbeHeight = 1080;
// The size level the probe's own size proves when the device does not say more.
constexpr int kProbeLevel = 3;

// The decoder and probe entry points come through here. Once a table is in place load returns
// early, so a different directory in a later call has no effect.
CPlug& loadedPlug(const char* libraryDirectory) {
    CPlug& plug = *CPlug::instance();
    plug.load(libraryDirectory);
    return plug;
}

// The first probe of the process: a hardware HEVC decoder at 1920 x 1080 on the device. A device
// that opens sets both hardware levels from the widest picture it takes.
bool hardwareAvailable(CPlug& plug, const char* device) {
    // The answer is stored for the whole process, false included, so a later call naming another
    // device gets the first device's result. If the probe throws, nothing is stored and the next
    // call probes again.
    return plug.hardwareAvailable([&](int& levelH264, int& levelHevc) {
        CDecoder probe(plug.api(), plug.settings(), '_', device);
        // The probe object is new, so only 1, opened now, counts as success.
        if (probe.open(kProbeWidth, kProbeHeight) != 1)
            return false;
        int maxWidth = probe.hardwareMaxWidth();
        // Both codecs get the same level, although only HEVC was opened. A width of 0 means
        // unknown and falls back to level 3.
        levelH264 = levelHevc = maxWidth > 0 ? HwDecoding::sizeLevel(maxWidth) : kProbeLevel;
        return true;
    });
}

} // namespace

extern "C" {

CDecoder* decoder_open(const char* libraryDirectory, int codecType, int /*width*/, int /*height*/,
                       int /*flags*/) {
    try {
        CPlug& plug = loadedPlug(libraryDirectory);
        // The size arguments are unused because the decoder opens at the size passed with a frame.
        return new CDecoder(plug.api(), plug.settings(), codecType);
    } catch (...) {
        return nullptr;
    }
}

uint8_t decoder_supportHw(const char* libraryDirectory, const char* device) {
    try {
        return hardwareAvailable(loadedPlug(libraryDirectory), device) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

CDecoder* decoder_openHw(const char* libraryDirectory, int codecType, const char* device, int width,
                         int height, int /*flags*/) {
    try {
        CPlug& plug = loadedPlug(libraryDirectory);
        // Must run before the check below, since the probe fills in the levels that accepted
        // compares with.
        if (!hardwareAvailable(plug, device))
            return nullptr;
        // Held by a unique_ptr so that a refusal or an exception below frees the decoder; release
        // passes ownership to the caller.
        auto decoder = std::make_unique<CDecoder>(plug.api(), plug.settings(), codecType, device);
        // Both 0 and 1 from open mean the decoder is open; only a negative answer fails.
        if (decoder->open(width, height) < 0 ||
            !HwDecoding::accepted(codecType, width, plug.hwLevelH264(), plug.hwLevelHevc()))
            return nullptr;
        return decoder.release();
    } catch (...) {
        return nullptr;
    }
}

void decoder_close(CDecoder* decoder) {
    try {
        // Deleting null does nothing, so a null handle needs no test.
        delete decoder;
    } catch (...) {
    }
}

int decode(CDecoder* decoder, uint8_t* output, int outputSize, const uint8_t* input, int inputSize,
           int* width, int* height, int layout, int shift, int* outputWidth, int* outputHeight) {
    // A null handle answers kCannotOpen, while an exception during decoding answers kNoPicture.
    if (decoder == nullptr)
        return CDecoder::kCannotOpen;
    try {
        return decoder->decode(output, outputSize, input, inputSize, width, height, layout, shift,
                               outputWidth, outputHeight);
    } catch (...) {
        return CDecoder::kNoPicture;
    }
}

int decodeHw(CDecoder* decoder, void** surface, const uint8_t* input, int inputSize, int* width,
             int* height) {
    if (decoder == nullptr)
        return CDecoder::kCannotOpen;
    try {
        return decoder->decodeHw(surface, input, inputSize, width, height);
    } catch (...) {
        return CDecoder::kNoPicture;
    }
}

int decoder_thread_count(int count) {
    try {
        // Creates the loader if necessary, which reads the settings file first, so this count
        // replaces the file's. FFmpeg is not loaded here. Relaxed order is enough because no other
        // data is published with the number.
        CPlug::instance()->settings().threadCount.store(count, std::memory_order_relaxed);
        return count;
    } catch (...) {
        // The count is returned even when it could not be stored.
        return count;
    }
}

int convert(CDecoder* decoder, int sourceKind, const uint8_t* sourcePlane0, const uint8_t* sourcePlane1,
            int sourceWidth, int sourceHeight, int sourceStride, int destinationCode, uint8_t* destination,
            int destinationSize, int destinationWidth, int destinationHeight) {
    // Null handles and exceptions share the code 1 with a scaler failure.
    if (decoder == nullptr)
        return 1;
    try {
        return decoder->convert(sourceKind, sourcePlane0, sourcePlane1, sourceWidth, sourceHeight,
                                sourceStride, destinationCode, destination, destinationSize, destinationWidth,
                                destinationHeight);
    } catch (...) {
        return 1;
    }
}

CEncoder* encoder_open(const char* libraryDirectory, int codecType) {
    try {
        // A handle does not prove that the codec library was found: for x264 and x265 a failed
        // load shows up as kConfigurationFailed from encode.
        return CEncoder::create(libraryDirectory, codecType);
    } catch (...) {
        return nullptr;
    }
}

void encoder_close(CEncoder* encoder) {
    try {
        // The test is needed because release is a member call that deletes the object.
        if (encoder != nullptr)
            encoder->release();
    } catch (...) {
    }
}

int encode(CEncoder* encoder, int width, int height, int rate, int gop, const uint8_t* picture, int reserved,
           uint8_t** codedData, int* codedSize, int* frameKind) {
    // Checked first because encode is a virtual call and needs a live object.
    if (encoder == nullptr)
        return CEncoder::kEncodingFailed;
    try {
        return encoder->encode(width, height, rate, gop, picture, reserved, codedData, codedSize, frameKind);
    } catch (...) {
        return CEncoder::kEncodingFailed;
    }
}

} // extern "C"
