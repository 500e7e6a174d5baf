/*
 * Forwards to a File opened by wide path for reading; open must come before size and read, which
 * assert a valid handle.
 */
#include "vazava/storage/WinFile.h"

#include "basekit/AssertionFailException.h"

bool WinFile::exists(const wchar_t* path) { return path && File::existsw(path); }

void WinFile::open(const wchar_t* path, int32_t, int32_t) { _file.openw(path ? path : L"", File::OpenRead); }

uint64_t WinFile::size() {
    ASSERT_INVARIANT(_file.getHandle() != -1);
    return _file.size();
}

int32_t WinFile::read(void* buffer, uint32_t n) {
    ASSERT_INVARIANT(_file.getHandle() != -1);
    return static_cast<int32_t>(_file.read(buffer, n));
}

void WinFile::close() {
    // The check makes closing an unopened or already closed file do nothing.
    if (isOpen()) {
        _file.close();
    }
}
