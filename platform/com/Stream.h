#pragma once

#include <memory>
#include <vector>

#include "platform/com/Object.h"

enum : uint32_t { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };

// A byte stream with a position.
struct IStream : IUnknown {
    virtual HRESULT Read(void* data, uint32_t size, uint32_t* read) = 0;
    virtual HRESULT Write(const void* data, uint32_t size, uint32_t* written) = 0;
    virtual HRESULT Seek(int64_t move, uint32_t origin, uint64_t* position) = 0;
    virtual HRESULT SetSize(uint64_t size) = 0;
    // The size of the stream's content (the bytes written or set), not of the block.
    virtual HRESULT GetSize(uint64_t* size) = 0;
};

namespace platform::com {

extern const IID IID_IStream;
extern const IID IID_ISequentialStream;

// A block of memory shared by its owner and the streams made over it.
using MemoryBlock = std::shared_ptr<std::vector<uint8_t>>;

// A stream over a memory block; a write past the block's end grows it. The stream starts empty at
// position 0, and answers IDispatch too when asked (so it can travel in an IDispatch slot).
IStream* newMemoryStream(MemoryBlock block);

} // namespace platform::com
