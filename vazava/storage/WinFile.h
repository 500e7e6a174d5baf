#pragma once

#include <cstdint>
#include <string>

#include "basekit/File.h"

// A small synchronous reader of one file (the storage-group descriptor). Failures of the system raise
// SystemException.
class WinFile {
public:
    WinFile() = default;
    WinFile(const WinFile&) = delete;
    WinFile& operator=(const WinFile&) = delete;
    virtual ~WinFile() = default;

    // Whether the file can be found (names match without regard to case).
    static bool exists(const wchar_t* path);
    // Opens for reading; the two numbers are not used.
    void open(const wchar_t* path, int32_t, int32_t);
    uint64_t size();
    // Bytes read, 0 at the end of the file.
    int32_t read(void* buffer, uint32_t n);
    void close();
    bool isOpen() const { return _file.getHandle() != -1; }

private:
    File _file;
};
