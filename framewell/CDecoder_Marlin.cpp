/*
 * Keeps one decoding core alive for the current picture size and hands it one frame per call. open
 * asks the core how much memory a size needs, allocates seven blocks and creates the core over
 * them, so the blocks must outlive it. decode opens on demand, which means a new size rebuilds
 * everything before the frame is read.
 */
#include "CDecoder_Marlin.h"

#include <new>

CDecoder_Marlin::~CDecoder_Marlin() {
    release();
}

void CDecoder_Marlin::release() {
    // The core works inside the blocks, so it is destroyed before they are freed.
    if (_core != nullptr)
        marlinCommand(_core, marlin::kDestroy, nullptr, nullptr);
    _core = nullptr;
    for (auto& block : _memory)
        block.reset();
    _blocks = {};
    _width = _height = 0;
}

int CDecoder_Marlin::open(int width, int height) {
    if (_core != nullptr && width == _width && height == _height)
        return 0;
    // Also clears the blocks a failed open left behind.
    release();
    _blocks.width = width;
    _blocks.height = height;
    _blocks.writerType = 1;
    marlin::Size size{width, height};
    marlin::BlockSizes sizes{};
    if (marlinCommand(nullptr, marlin::kQuerySizes, &size, &sizes) != 0)
        return -1;
    const uint32_t bytes[7] = {sizes.picture[0], sizes.picture[1], sizes.picture[2], sizes.output,
                               sizes.state,      sizes.tables,     sizes.reader};
    for (int i = 0; i < 7; ++i) {
        // The memory starts zeroed, and a shortage gives null and -1 instead of an exception.
        _memory[i].reset(new (std::nothrow) uint8_t[bytes[i]]());
        if (!_memory[i])
            return -1;
    }
    for (int i = 0; i < 3; ++i)
        _blocks.picture[i] = _memory[i].get();
    _blocks.output = _memory[3].get();
    _blocks.state = _memory[4].get();
    _blocks.tables = _memory[5].get();
    _blocks.reader = _memory[6].get();
    _core = reinterpret_cast<MarlinContext*>(marlinCommand(nullptr, marlin::kCreate, &_blocks, &_immediateOutput));
    if (_core == nullptr)
        return -1;
    _width = width;
    _height = height;
    return 1;
}

int CDecoder_Marlin::decode(uint8_t* output, int outputSize, const uint8_t* input, int inputSize, int* width,
                            int* height) {
    if (output == nullptr || input == nullptr || width == nullptr || height == nullptr)
        return 2;
    if (open(*width, *height) < 0)
        return 9;
    if (_core == nullptr)
        return 2;
    // YUYV takes two bytes a pixel: 640 x 480 needs 614400. The 64-bit product cannot wrap.
    if (int64_t(outputSize) < int64_t(_width) * _height * 2)
        return 2;
    if (inputSize <= kPrefixBytes)
        return 9;
    marlin::DecodeInput frame{output, input + kPrefixBytes, inputSize - kPrefixBytes, 1, _width};
    intptr_t answer = marlinCommand(_core, marlin::kDecode, &frame, &_blocks);
    if (answer == marlin::kNothingShown)
        return 7;
    return answer == marlin::kDecoded ? 0 : 9;
}
