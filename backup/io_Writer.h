#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "backup/WriteBack.h"

// A buffered little-endian byte writer over a file stream, with absolute moves; its data goes to the
// device in steps while the file grows. Every failure of the file raises SystemException.
class io_Writer {
public:
    static constexpr size_t kDefaultBufferSize = 32768;

    io_Writer(const io_Writer&) = delete;
    io_Writer& operator=(const io_Writer&) = delete;
    // Closes the file without checks when close() was not called.
    ~io_Writer();

    // Creates (replaces) the file; null when it cannot be created.
    static std::unique_ptr<io_Writer> create(const std::string& path, size_t bufferSize = kDefaultBufferSize);

    void putByte(uint8_t value);
    void putBytes(const void* data, size_t count);
    void putZeros(size_t count);
    void put16(uint16_t value);
    void put32(uint32_t value);
    void put64(uint64_t value);
    // Up to four characters, padded with spaces.
    void putFourCC(const char* code);

    uint64_t tell() const { return _flushedPosition + _buffer.size(); }
    void seek(uint64_t position);
    // Writes the buffered bytes to the file (io_flush_buffer).
    void flush();
    // Flushes, brings the file's data to the device and closes it.
    void close();

private:
    io_Writer(std::FILE* file, size_t bufferSize);
    void writeOut(const void* data, size_t count);
    void startWriteBack();

    std::FILE* _file;
    std::vector<uint8_t> _buffer;
    size_t _capacity;
    uint64_t _flushedPosition = 0;
    WriteBack _writeBack;
};
