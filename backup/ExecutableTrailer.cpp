/*
 * Collects where the pieces of an executable backup end and turns that into its fixed-size
 * trailer. Calls follow the file's layout: clear, one addPiece for each piece, placeStorage, then
 * bytes.
 */
#include "backup/ExecutableTrailer.h"

#include <algorithm>
#include <cstring>

#include "basekit/Buffer.h"

namespace {
constexpr char kMagic[] = "Loader";
constexpr uint32_t kNoValue = 0xFFFFFFFF;
constexpr uint32_t kVersion = 2;
} // namespace

void ExecutableTrailer::clear() {
    _pieceEnds = {};
    _pieces = 0;
    _end = 0;
    _storageOffset = 0;
}

void ExecutableTrailer::addPiece(uint64_t size) {
    _end += size;
    // Further pieces still move the end, and with it the storage, but get no entry.
    if (_pieces < kPieceCount) {
        _pieceEnds[_pieces++] = static_cast<uint32_t>(_end);
    }
}

uint64_t ExecutableTrailer::placeStorage() {
    // Rounds up: 10000 becomes 12288, while 8192 is already aligned and stays.
    _storageOffset = (_end + kStorageAlignment - 1) / kStorageAlignment * kStorageAlignment;
    return _storageOffset;
}

std::array<uint8_t, ExecutableTrailer::kSize> ExecutableTrailer::bytes() const {
    std::array<uint8_t, kSize> out{};
    // The text goes in without its terminating zero. Bytes not set below stay zero.
    std::memcpy(out.data(), kMagic, sizeof kMagic - 1);
    Buffer buffer(out.data(), kSize, nativeOrder());
    buffer.putInt32At(8, static_cast<int32_t>(kNoValue));
    for (uint32_t i = 0; i < kPieceCount; ++i) {
        buffer.putInt32At(20 + 4 * static_cast<int32_t>(i), static_cast<int32_t>(_pieceEnds[i]));
    }
    buffer.putInt32At(32, static_cast<int32_t>(_storageOffset));
    buffer.putInt32At(36, static_cast<int32_t>(kVersion));
    return out;
}

uint64_t ExecutableTrailer::storageSizeLimit(uint64_t freeSpace, uint64_t storageOffset) {
    const uint64_t room = std::min(freeSpace, kLargestExecutable);
    // The comparison comes first because the unsigned subtraction would wrap. With ample free
    // space and the storage at 12288, 4284481536 - 12288 - 64 leaves 4284469184 bytes.
    return room > storageOffset + kSize ? room - storageOffset - kSize : 0;
}
