#pragma once

#include <array>
#include <cstdint>

// The 64 bytes at the end of a self-playing backup that tell its loader where each piece lies: the ends
// of the loader program, the tar tool and the player archive (running sums of their sizes) and the
// offset of the recording storage, which begins at the next 4 KiB boundary after them. Little-endian.
class ExecutableTrailer {
public:
    static constexpr uint32_t kSize = 64;
    static constexpr uint32_t kPieceCount = 3;
    static constexpr uint64_t kStorageAlignment = 4096;
    // No executable backup grows beyond this (4 GiB - 10 MiB).
    static constexpr uint64_t kLargestExecutable = 0xFF600000;

    ExecutableTrailer() { clear(); }

    // Back to the fixed words with no piece added.
    void clear();
    // The next piece (loader, tar tool, archive) of the size follows the ones added before.
    void addPiece(uint64_t size);
    // The end of the pieces added so far.
    uint64_t piecesEnd() const { return _end; }
    // The pieces' end rounded up to the alignment; kept in the trailer.
    uint64_t placeStorage();
    uint64_t storageOffset() const { return _storageOffset; }
    std::array<uint8_t, kSize> bytes() const;

    // The room the storage may take: the smaller of the free space and the cap, less the pieces before
    // it and the trailer after it; 0 when nothing is left.
    static uint64_t storageSizeLimit(uint64_t freeSpace, uint64_t storageOffset);

private:
    std::array<uint32_t, kPieceCount> _pieceEnds{};
    uint32_t _pieces = 0;
    uint64_t _end = 0;
    uint64_t _storageOffset = 0;
};
