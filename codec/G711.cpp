/*
 * Converts between 16-bit samples and 8-bit logarithmic codes under the two G.711 laws. The block
 * functions choose a per-sample converter from the codec identifier, then run it over the buffer,
 * with samples little-endian whatever the host. A code holds a sign bit, a 3-bit segment and a
 * 4-bit mantissa, so the step size grows with loudness.
 */
#include "codec/G711.h"

#include "basekit/ByteOrder.h"

namespace {
constexpr int32_t LittleEndian = 2;
constexpr int16_t SegmentEndsU[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
constexpr int16_t SegmentEndsA[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr int32_t UlawBias = 33;
constexpr int32_t UlawClip = 8159;

// Finds the first segment whose upper end holds the value; 8 means it lies above the last one.
int32_t segmentOf(int32_t value, const int16_t (&ends)[8]) {
    for (int32_t segment = 0; segment < 8; ++segment) {
        if (value <= ends[segment]) {
            return segment;
        }
    }
    return 8;
}

using Encode = uint8_t (*)(int16_t);
using Decode = int16_t (*)(uint8_t);

Encode encoderOf(uint32_t codecId) {
    switch (codecId) {
    case G711Alaw:
        return linearToAlaw;
    case G711Ulaw:
        return linearToUlaw;
    default:
        return nullptr;
    }
}

Decode decoderOf(uint32_t codecId) {
    switch (codecId) {
    case G711Alaw:
        return alawToLinear;
    case G711Ulaw:
        return ulawToLinear;
    default:
        return nullptr;
    }
}
} // namespace

// Sample 1000 becomes 125 after the shift, segment 2, mantissa 15, so 0x2F ^ 0xD5 = 0xFA.
// alawToLinear turns that into 1008.
uint8_t linearToAlaw(int16_t sample) {
    int32_t value = sample >> 3;
    uint8_t mask = 0xD5;
    if (value < 0) {
        mask = 0x55;
        // The complement, not the negation, takes -4096 to 4095, which still fits the last
        // segment.
        value = ~value;
    }
    const int32_t segment = segmentOf(value, SegmentEndsA);
    if (segment >= 8) {
        return static_cast<uint8_t>(0x7F ^ mask);
    }
    // Segments 0 and 1 have the same step, so both shift by 1.
    const int32_t mantissa = ((segment < 2 ? value >> 1 : value >> segment) & 0xF);
    return static_cast<uint8_t>(((segment << 4) | mantissa) ^ mask);
}

int16_t alawToLinear(uint8_t code) {
    code ^= 0x55;
    int32_t value = (code & 0xF) << 4;
    const int32_t segment = (code & 0x70) >> 4;
    if (segment == 0) {
        value += 8;
    } else {
        value += 0x108;
        value <<= segment - 1;
    }
    return static_cast<int16_t>((code & 0x80) ? value : -value);
}

// Sample 1000 becomes 250, then 283 with the bias: segment 3, mantissa 1, so 0x31 ^ 0xFF = 0xCE.
// ulawToLinear turns that into 988.
uint8_t linearToUlaw(int16_t sample) {
    int32_t value = sample >> 2;
    uint8_t mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    if (value > UlawClip) {
        value = UlawClip;
    }
    value += UlawBias;
    const int32_t segment = segmentOf(value, SegmentEndsU);
    // Reached at the clip limit, as 8159 + 33 = 8192 passes the last end, 8191. The result is the
    // loudest code, 0x80 or 0x00 by sign.
    if (segment >= 8) {
        return static_cast<uint8_t>(0x7F ^ mask);
    }
    return static_cast<uint8_t>(((segment << 4) | ((value >> (segment + 1)) & 0xF)) ^ mask);
}

int16_t ulawToLinear(uint8_t code) {
    code = static_cast<uint8_t>(~code);
    int32_t value = ((code & 0xF) << 3) + 0x84;
    value <<= (code & 0x70) >> 4;
    // The code was inverted above, so a set top bit now means negative.
    return static_cast<int16_t>((code & 0x80) ? (0x84 - value) : (value - 0x84));
}

int32_t encodeG711(uint32_t codecId, const uint8_t* samples, int32_t inputBytes, uint8_t* output) {
    const Encode encode = encoderOf(codecId);
    if (!encode || inputBytes <= 0) {
        return 0;
    }
    const int32_t count = inputBytes / 2;
    for (int32_t i = 0; i < count; ++i) {
        output[i] = encode(byteorder::load<int16_t>(samples + 2 * i, LittleEndian));
    }
    if (inputBytes % 2) {
        // With 5 input bytes, two samples are coded, this adds a third code and the answer is 3.
        output[count] = encode(0);
    }
    return (inputBytes + 1) / 2;
}

int32_t decodeG711(uint32_t codecId, const uint8_t* codes, int32_t inputBytes, uint8_t* output) {
    const Decode decode = decoderOf(codecId);
    if (!decode || inputBytes <= 0) {
        return 0;
    }
    for (int32_t i = 0; i < inputBytes; ++i) {
        // Each code grows to two bytes, so decoding in place would overwrite codes not yet read.
        byteorder::store<int16_t>(output + 2 * i, decode(codes[i]), LittleEndian);
    }
    return 2 * inputBytes;
}
