/*
 * Tracks how far write-out has been started and requests it again once 8 MiB or more have
 * gathered.
 */
#include "backup/WriteBack.h"

#include <fcntl.h>

void WriteBack::written(int32_t descriptor, uint64_t end) {
    // With 32 KiB flushes from 0, the first request comes at 8 MiB and covers all of it.
    if (end >= _started + kStep) {
        ::sync_file_range(descriptor, static_cast<off_t>(_started), static_cast<off_t>(end - _started),
                          SYNC_FILE_RANGE_WRITE);
        _started = end;
    }
}

void WriteBack::rewound(uint64_t position) {
    if (position < _started) {
        // Moving the mark back makes the next range include the rewritten bytes.
        _started = position;
    }
}
