#pragma once

#include <cstdint>
#include <vector>

#include "backup/WriteBack.h"
#include "codec/NalUnits.h"

class File;

// The "mdat" box that receives the sample data while a backup runs: its 16-byte header is reserved at
// the start and written at the end, always in the 64-bit form. The data goes to the device in steps
// while it grows.
class MediaDataBox {
public:
    static constexpr uint64_t kHeaderSize = 16;

    // Reserves the header at the file's current position.
    void begin(File& file);
    // Writes the units each behind its 32-bit length; answers the file offset of the first.
    uint64_t writeUnits(File& file, const std::vector<NalUnit>& units);
    // Writes the header and moves to the end of the data, where the movie box follows.
    void end(File& file);

    uint64_t dataSize() const { return _dataSize; }

private:
    uint64_t _start = 0;
    uint64_t _dataSize = 0;
    std::vector<uint8_t> _sample;
    WriteBack _writeBack;
};
