/*
 * Reads the MPEG-4 Visual headers in front of the picture data and stores their fields in the
 * shared State. The expected order is findStart, parseVol if a video object code was found,
 * skipGovAndUserData, then parseVop, all on one BitReader whose position carries over from step to
 * step. The layer header supplies field widths, such as timeIncrementBits and quantPrecision, that
 * parseVop then reads with. Fields are stored as they are read, so a refused header leaves State
 * partly changed.
 */
#include "Headers.h"

#include <cstring>

namespace marlin {

namespace {

constexpr int kShapeRectangular = 0;

// Width of the time increment field: the smallest number of bits, from 1 to 16, whose power of two
// reaches the resolution. 15 gives 4, as 8 < 15 <= 16, and 30 gives 5; a resolution of 0 or 1
// still gives 1.
int bitsFor(int resolution) {
    int bits = 1;
    while (bits < 16 && (1 << bits) < resolution)
        ++bits;
    return bits;
}

// Loads a quantiser matrix sent in zigzag order; a 0 ends it and the last value fills the rest.
bool loadMatrix(uint8_t* matrix, const Tables& tables, BitReader& bits) {
    int last = 0;
    for (int i = 0; i < 64; ++i) {
        int value = int(bits.read(8));
        if (value == 0) {
            // With a 0 in front there is no last value to repeat, so the matrix is refused.
            if (i == 0)
                return false;
            // i still stands at the slot of the 0 itself, so that slot is filled too: bytes 8, 16,
            // 0 leave 8 in the first position and 16 in the 63 others.
            for (; i < 64; ++i)
                matrix[tables.zigzag[i]] = uint8_t(last);
            return true;
        }
        matrix[tables.zigzag[i]] = uint8_t(value);
        last = value;
    }
    return true;
}

// Moves to the next byte-aligned start code prefix, past whatever stuffing and data precede it.
void nextStartCode(BitReader& bits) {
    bits.alignToByte();
    std::size_t byte = bits.bytePosition();
    // The size test keeps the three-byte comparison inside the data; with no prefix left, the
    // reader ends up at bits.size.
    while (byte + 3 <= bits.size &&
           !(bits.data[byte] == 0 && bits.data[byte + 1] == 0 && bits.data[byte + 2] == 1))
        ++byte;
    bits.seekByte(byte + 3 <= bits.size ? byte : bits.size);
}

} // namespace

bool findStart(BitReader& bits) {
    for (std::size_t byte = bits.bytePosition(); byte + 4 <= bits.size; ++byte) {
        const uint8_t* p = bits.data + byte;
        // 0x00 completes a video object start code and 0xB6 a VOP one; other codes are passed
        // over. The reader stops in front of the code, so the caller can still peek at it.
        if (p[0] == 0 && p[1] == 0 && p[2] == 1 && (p[3] == 0x00 || p[3] == 0xB6)) {
            bits.seekByte(byte);
            return true;
        }
    }
    return false;
}

bool parseVol(State& s, const Tables& tables, BitReader& bits) {
    // The reader stands on the video object start code, and the layer header has to follow it
    // directly.
    bits.skip(32);
    if (bits.read(28) != kVolStartCodePrefix)
        return false;
    s.layerId = int(bits.read(4));
    s.randomAccessible = int(bits.read(1));
    s.objectType = int(bits.read(8));
    s.isObjectLayerIdentifier = int(bits.read(1));
    if (s.isObjectLayerIdentifier) {
        s.verid = int(bits.read(4));
        s.priority = int(bits.read(3));
    }
    s.aspectRatio = int(bits.read(4));
    if (s.aspectRatio == 15)
        bits.skip(16); // extended pixel aspect ratio: width and height
    s.controlParameters = int(bits.read(1));
    if (s.controlParameters) {
        s.chromaFormat = int(bits.read(2));
        s.lowDelay = int(bits.read(1));
        s.vbvParameters = int(bits.read(1));
        if (s.vbvParameters)
            bits.skip(15 + 1 + 15 + 1 + 15 + 1 + 3 + 11 + 1 + 15 + 1);
    }
    s.shape = int(bits.read(2));
    bits.skip(1);
    s.timeIncrementResolution = int(bits.read(16));
    // Needed at once, because fixedVopIncrement below is read with this width.
    s.timeIncrementBits = bitsFor(s.timeIncrementResolution);
    bits.skip(1);
    s.fixedVopRate = int(bits.read(1));
    if (s.fixedVopRate)
        s.fixedVopIncrement = int(bits.read(s.timeIncrementBits));
    // Only rectangular shape is decoded: binary and grayscale shape have no shape decoding here.
    if (s.shape != kShapeRectangular)
        return false;
    bits.skip(1);
    int width = int(bits.read(13));
    bits.skip(1);
    int height = int(bits.read(13));
    bits.skip(1);
    if (width != s.width || height != s.height)
        return false;
    s.interlaced = int(bits.read(1));
    s.obmcDisable = int(bits.read(1));
    // One bit in version 1 and two bits otherwise; a wrong width would shift the fields that
    // follow.
    s.spriteEnable = int(bits.read(s.verid == 1 ? 1 : 2));
    if (s.spriteEnable != 0)
        return false;
    s.not8Bit = int(bits.read(1));
    if (s.not8Bit) {
        s.quantPrecision = int(bits.read(4));
        s.bitsPerPixel = int(bits.read(4));
        if (s.quantPrecision < 3 || s.quantPrecision > 9 || s.bitsPerPixel != 8)
            return false;
    } else {
        s.quantPrecision = 5;
        s.bitsPerPixel = 8;
    }
    s.quantType = int(bits.read(1));
    // Loading the defaults first means that a matrix the stream does not send falls back to them
    // and not to one from an earlier layer header.
    std::memcpy(s.intraMatrix, tables.defaultIntraMatrix, 64);
    std::memcpy(s.interMatrix, tables.defaultInterMatrix, 64);
    if (s.quantType) {
        if (bits.read(1) && !loadMatrix(s.intraMatrix, tables, bits))
            return false;
        if (bits.read(1) && !loadMatrix(s.interMatrix, tables, bits))
            return false;
    }
    s.quarterSample = s.verid != 1 ? int(bits.read(1)) : 0;
    if (s.quarterSample)
        return false;
    s.complexityEstimationDisable = int(bits.read(1));
    if (!s.complexityEstimationDisable)
        return false;
    s.resyncMarkerDisable = int(bits.read(1));
    s.dataPartitioned = int(bits.read(1));
    if (s.dataPartitioned)
        return false;
    s.reversibleVlc = 0;
    if (s.verid != 1) {
        if (bits.read(1)) // newpred
            return false;
        if (bits.read(1)) // reduced resolution VOPs
            return false;
    }
    s.scalability = int(bits.read(1));
    if (s.scalability)
        return false;
    nextStartCode(bits);
    return true;
}

void skipGovAndUserData(BitReader& bits) {
    for (;;) {
        // Each round uses up at least the 32-bit code, and bits past the data read as 0, which
        // matches neither code, so the loop ends.
        uint32_t code = bits.peek(32);
        if (code == kUserDataStartCode) {
            bits.skip(32);
            nextStartCode(bits);
        } else if (code == kGovStartCode) {
            bits.skip(32 + 18 + 1 + 1); // time code, closed_gov, broken_link
            nextStartCode(bits);
        } else {
            return;
        }
    }
}

bool parseVop(State& s, BitReader& bits) {
    if (bits.read(32) != kVopStartCode)
        return false;
    s.codingType = int(bits.read(2));
    if (s.codingType > kBVop) // sprite VOPs
        return false;
    s.moduloTimeBase = 0;
    while (bits.bit()) // bits past the data read as 0
        ++s.moduloTimeBase;
    bits.skip(1);
    s.timeIncrement = int(bits.read(s.timeIncrementBits));
    bits.skip(1);
    s.vopCoded = int(bits.read(1));
    // A VOP that is not coded stops here, so the quantiser, rounding type and fcodes keep their
    // earlier values.
    if (!s.vopCoded)
        return true;
    s.roundingType = s.codingType == kPVop ? int(bits.read(1)) : 0;
    s.intraDcVlcThreshold = int(bits.read(3));
    if (s.interlaced) {
        s.topFieldFirst = int(bits.read(1));
        s.alternateVerticalScan = int(bits.read(1));
    } else {
        s.topFieldFirst = 1;
        s.alternateVerticalScan = 0;
    }
    s.quantiser = int(bits.read(s.quantPrecision));
    // quantPrecision may be up to 9 bits, so values above 31 can be read and have to be refused
    // here.
    if (s.quantiser == 0 || s.quantiser > 31)
        return false;
    s.fcodeForward = s.codingType != kIVop ? int(bits.read(3)) : 1;
    s.fcodeBackward = s.codingType == kBVop ? int(bits.read(3)) : 1;
    // A direction the VOP type does not use was set to 1 above, so a 0 here was read from the
    // stream.
    return s.fcodeForward != 0 && s.fcodeBackward != 0;
}

} // namespace marlin
