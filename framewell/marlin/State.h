#pragma once

#include "BitReader.h"
#include "MarlinCore.h"
#include "Tables.h"

#include <cstdint>

namespace marlin {

constexpr int kMaxMbCols = kMaxWidth / 16, kMaxMbRows = kMaxHeight / 16;
constexpr int kLumaBorder = 32, kChromaBorder = 16;

enum VopType { kIVop = 0, kPVop = 1, kBVop = 2 };

// What a later macroblock or picture needs of a decoded I/P macroblock.
struct MacroblockInfo {
    uint8_t intra;
    uint8_t notCoded;
    uint8_t fourVectors;
    uint8_t fieldPrediction;
    int16_t vector[4][2]; // per luma block, half-sample units
    // Field prediction: the top and bottom field vectors (field units) and their reference fields.
    int16_t fieldVector[2][2];
    uint8_t referenceField[2];
};

// DC and first row and column of a block's quantised coefficients, for intra prediction.
struct BlockPrediction {
    int16_t dc;
    int16_t row[7];
    int16_t column[7];
    uint8_t quantiser;
};

// Prediction grid with one border row and column (index 0).
constexpr int kLumaGridStride = 2 * kMaxMbCols + 1, kLumaGridRows = 2 * kMaxMbRows + 1;
constexpr int kChromaGridStride = kMaxMbCols + 1, kChromaGridRows = kMaxMbRows + 1;

struct Plane {
    uint8_t* data; // first pixel of the picture, inside the border
    int stride;
    int width, height;
};

struct Picture {
    Plane plane[3];
};

// Every field of a stream: the headers, the picture geometry and the prediction arrays.
struct State {
    // Stream headers.
    int layerId, randomAccessible, objectType, isObjectLayerIdentifier, verid, priority, aspectRatio;
    int controlParameters, chromaFormat, lowDelay, vbvParameters, shape;
    int timeIncrementResolution, timeIncrementBits, fixedVopRate, fixedVopIncrement;
    int width, height, interlaced, obmcDisable, spriteEnable, not8Bit, quantPrecision, bitsPerPixel;
    int quantType, quarterSample, complexityEstimationDisable, resyncMarkerDisable, dataPartitioned;
    int reversibleVlc, scalability;
    // The last VOL header uses a syntax the core does not decode: its VOPs fail until another comes.
    int refused;
    uint8_t intraMatrix[64], interMatrix[64]; // raster order
    // The VOP being decoded.
    int codingType, moduloTimeBase, timeIncrement, vopCoded, roundingType, intraDcVlcThreshold;
    int topFieldFirst, alternateVerticalScan, quantiser, fcodeForward, fcodeBackward;
    // Time of the two references and of the last seconds base, for direct-mode scaling.
    int64_t secondsBase, previousSecondsBase, pastTime, futureTime, bTime;
    // Ticks of one frame period, for field distances in direct mode; 0 until known.
    int64_t framePeriod;
    // Geometry of creation.
    int mbCols, mbRows, mbCount, frames;
    // First macroblock of the video packet being decoded: nothing before it is a predictor.
    int packetStart;
    // Buffer roles: the newest I/P picture and the one before it; buffer 2 holds B-VOPs.
    int newest, older, references;
    int writerType, writerDirection, quality, immediateOutput;
    MacroblockInfo macroblocks[kMaxMbRows * kMaxMbCols];
    BlockPrediction luma[kLumaGridRows * kLumaGridStride];
    BlockPrediction chroma[2][kChromaGridRows * kChromaGridStride];
    BlockPrediction unavailable; // DC 1024, no AC: a neighbour in another video packet
};

// The bit reader and one block of coefficients.
struct Reader {
    BitReader bits;
    alignas(16) int16_t block[64];
};

} // namespace marlin

// The core's own context: the caller's blocks and the plane pointers of the three buffers and of
// the planar output block (which no writer uses).
struct MarlinContext {
    marlin::State* state;
    marlin::Tables* tables;
    marlin::Reader* reader;
    marlin::Picture pictures[3];
    uint8_t* output[3];
};
