/*
 * Gathers small writes in memory and passes them to an unbuffered stream when the buffer is full,
 * on a seek or at close. _flushedPosition is the file offset where the buffered bytes will land,
 * so it must move with each write and seek for tell() and the write-back to be right. close() has
 * to be called to keep the last bytes and to learn of errors; the destructor only closes the
 * stream.
 */
#include "backup/io_Writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"

#define THROW_IO_ERROR(code) throw SystemException(EXCEPTION_SITE(SystemException), (code))

io_Writer::io_Writer(std::FILE* file, size_t bufferSize) : _file(file), _capacity(bufferSize) {
    _buffer.reserve(bufferSize);
}

// Bytes still in _buffer are dropped here, since fclose knows nothing of them.
io_Writer::~io_Writer() {
    if (_file) {
        std::fclose(_file);
    }
}

std::unique_ptr<io_Writer> io_Writer::create(const std::string& path, size_t bufferSize) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return nullptr;
    }
    // The writer buffers itself.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::unique_ptr<io_Writer>(new io_Writer(file, bufferSize));
}

void io_Writer::putByte(uint8_t value) {
    if (_buffer.size() >= _capacity) {
        flush();
    }
    _buffer.push_back(value);
}

// Keeps the byte order by flushing before anything bypasses the buffer. With a capacity of 32768
// and 30000 bytes held, 4000 more flush the 30000 and are then buffered; a block of 40000 goes
// straight to the file.
void io_Writer::putBytes(const void* data, size_t count) {
    if (count == 0) {
        return;
    }
    if (_buffer.size() + count > _capacity) {
        flush();
        if (count >= _capacity) {
            writeOut(data, count);
            _flushedPosition += count;
            startWriteBack();
            return;
        }
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    _buffer.insert(_buffer.end(), bytes, bytes + count);
}

// Goes out in pieces of up to 256 bytes: 600 zeros become 256, 256 and 88.
void io_Writer::putZeros(size_t count) {
    static const uint8_t kZeros[256] = {};
    while (count > 0) {
        const size_t piece = count < sizeof kZeros ? count : sizeof kZeros;
        putBytes(kZeros, piece);
        count -= piece;
    }
}

// Shifts fix the order whatever the machine's own: 0x1234 is written as 34 12.
void io_Writer::put16(uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    putBytes(bytes, sizeof bytes);
}

void io_Writer::put32(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    putBytes(bytes, sizeof bytes);
}

void io_Writer::put64(uint64_t value) {
    put32(static_cast<uint32_t>(value));
    // The low half went first, which keeps all eight bytes little-endian.
    put32(static_cast<uint32_t>(value >> 32));
}

// A shorter code ends at its terminator and keeps the spaces: "AB" gives "AB" and two blanks.
void io_Writer::putFourCC(const char* code) {
    char bytes[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && code[i] != '\0'; ++i) {
        bytes[i] = code[i];
    }
    putBytes(bytes, sizeof bytes);
}

void io_Writer::writeOut(const void* data, size_t count) {
    if (!_file) {
        debugPrintln("IO: (flush) no file pointer associated with writer (mem only ?)");
        debugPrintln("IO: (flush) try to increase buffer size");
        THROW_IO_ERROR(EBADF);
    }
    if (std::fwrite(data, 1, count, _file) != count) {
        // A short write need not set errno, so EIO stands in for zero.
        const int error = errno != 0 ? errno : EIO;
        std::fprintf(stderr, "IO: file write error\n");
        THROW_IO_ERROR(error);
    }
}

void io_Writer::flush() {
    if (_buffer.empty()) {
        return;
    }
    writeOut(_buffer.data(), _buffer.size());
    // Reached only after a complete write; when writeOut throws, the position and the buffer stay
    // as they were.
    _flushedPosition += _buffer.size();
    _buffer.clear();
    startWriteBack();
}

void io_Writer::startWriteBack() {
    _writeBack.written(fileno(_file), _flushedPosition);
}

void io_Writer::seek(uint64_t position) {
    // The buffered bytes belong to the old position and must go out before the stream moves.
    flush();
    if (::fseeko(_file, static_cast<off_t>(position), SEEK_SET) != 0) {
        const int error = errno;
        debugPrintln("IO: seek to file position %llu failed", static_cast<unsigned long long>(position));
        THROW_IO_ERROR(error);
    }
    _flushedPosition = position;
    _writeBack.rewound(position);
}

void io_Writer::close() {
    if (!_file) {
        return;
    }
    // Runs while _file is still set: if it throws, the destructor closes the stream.
    flush();
    std::FILE* file = _file;
    // Let go before the steps that can fail, so that neither the destructor nor a second close()
    // closes the stream twice.
    _file = nullptr;
    const bool synced = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    // Saved now because fclose may overwrite errno; a sync error takes precedence over a close
    // error.
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!synced || !closed) {
        THROW_IO_ERROR(synced ? errno : error);
    }
}
