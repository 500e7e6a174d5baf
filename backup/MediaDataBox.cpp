/*
 * Streams samples into an MP4 media data box whose size is known only at the end. begin remembers
 * the position and skips the header, writeUnits appends, and end goes back to fill the header in.
 * writeUnits does not seek, so nothing else may move the file position between begin and end.
 */
#include "backup/MediaDataBox.h"

#include "basekit/DebugOutput.h"
#include "basekit/File.h"

void MediaDataBox::begin(File& file) {
    _start = file.tell();
    _dataSize = 0;
    // A fresh object, so that progress noted for an earlier file does not carry over.
    _writeBack = WriteBack();
    debugPrintln("MEDIA START OFFSET: %llu", static_cast<unsigned long long>(_start));
    file.seek(_start + kHeaderSize);
}

uint64_t MediaDataBox::writeUnits(File& file, const std::vector<NalUnit>& units) {
    // Taken before the data grows. With the box at 24 the first sample lies at 40; units of 100
    // and 50 bytes take 158 with their prefixes, so the next sample lies at 198.
    const uint64_t offset = _start + kHeaderSize + _dataSize;
    _sample.clear();
    for (const NalUnit& unit : units) {
        const uint32_t length = unit.size;
        const uint8_t prefix[4] = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                                   static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        _sample.insert(_sample.end(), prefix, prefix + 4);
        _sample.insert(_sample.end(), unit.data, unit.data + unit.size);
    }
    // The whole sample goes out in one write, and _dataSize grows only after it, so a write that
    // throws leaves the count as it was.
    file.write(_sample.data(), static_cast<uint32_t>(_sample.size()));
    _dataSize += _sample.size();
    _writeBack.written(file.getHandle(), _start + kHeaderSize + _dataSize);
    return offset;
}

void MediaDataBox::end(File& file) {
    // The box size includes the header: 158 data bytes give 174, and from a start at 24 the final
    // seek goes to 198.
    const uint64_t size = _dataSize + kHeaderSize;
    const uint8_t header[16] = {0,
                                0,
                                0,
                                1,
                                'm',
                                'd',
                                'a',
                                't',
                                static_cast<uint8_t>(size >> 56),
                                static_cast<uint8_t>(size >> 48),
                                static_cast<uint8_t>(size >> 40),
                                static_cast<uint8_t>(size >> 32),
                                static_cast<uint8_t>(size >> 24),
                                static_cast<uint8_t>(size >> 16),
                                static_cast<uint8_t>(size >> 8),
                                static_cast<uint8_t>(size)};
    file.seek(_start);
    file.write(header, sizeof header);
    file.seek(_start + size);
}
