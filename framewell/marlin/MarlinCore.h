#pragma once

#include <cstdint>

// The plug-in's own MPEG-4 Visual decoder core: one entry point taking a command code. The caller
// owns every block of memory (sizes from the query command); the core only allocates its context.
struct MarlinContext;

namespace marlin {

constexpr uint32_t kQuerySizes = 0x4000;
constexpr uint32_t kCreate = 0x8000;
constexpr uint32_t kDestroy = 0x10000;
constexpr uint32_t kSetQuality = 0x20000;
constexpr uint32_t kSelectWriter = 0x40000;
constexpr uint32_t kDecode = 0;

// Answers of the decode command.
constexpr int kDecoded = 0;
constexpr int kBadArgument = 2;
constexpr int kFailed = 3;
constexpr int kNothingShown = 7;

// The largest picture the core handles.
constexpr int kMaxWidth = 720;
constexpr int kMaxHeight = 576;

struct Size {
    int width = 0, height = 0;
};

// Byte sizes of the seven caller-owned blocks for a picture size.
struct BlockSizes {
    uint32_t picture[3];
    uint32_t output;
    uint32_t state;
    uint32_t tables;
    uint32_t reader;
};

// The caller's blocks: the create command's input and the decode command's output record.
struct Blocks {
    int width = 0, height = 0;
    int writerType = 1;
    uint8_t* picture[3] = {};
    uint8_t* output = nullptr;
    void* state = nullptr;
    void* tables = nullptr;
    void* reader = nullptr;
};

struct DecodeInput {
    uint8_t* output = nullptr;
    const uint8_t* data = nullptr;
    int length = 0;
    int write = 1;
    int stride = 0; // output stride in pixels
};

} // namespace marlin

// Query sizes: in Size, out BlockSizes, answers 0 (2 for a size the core does not handle).
// Create: in Blocks, out int (immediate-output flag) or null, answers the context or 0.
// Destroy: answers 0. Quality: in int 0..100, answers 0 or 2. Select writer: in int, answers 0.
// Decode (code 0 and every other code): in DecodeInput, out Blocks, answers 0, 3 or 7.
intptr_t marlinCommand(MarlinContext* context, uint32_t code, const void* in, void* out);
