#pragma once

#include <cstdint>

#include "basekit/Exception.h"

// A broken invariant of stored data; the code selects a fixed message.
class VazavaException : public Exception {
public:
    enum Code : int32_t {
        WriteError = 1,
        StorageCorrupted = 11,
        OverwriteError = 12,
        JournalError = 13,
        PageLinkError = 14,
        PageLoadError = 15,
        MediaIdError = 16,
        BadPageFull = 17,
        NotEnoughSpace = 21,
        RepositoryMismatch = 22,
        InvalidStorage = 23,
        PageOverwritten = 24,
    };

    VazavaException(const char* className, const char* file, int32_t line, const char* function, int32_t code);
    VazavaException(const VazavaException& other) = default;

    // The message of a code; "Unknown exception" for a code outside the table.
    static const char* messageOf(int32_t code);
};
