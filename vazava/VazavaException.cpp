/*
 * Turns a numeric code into a fixed message and passes both to the Exception base along with the
 * throw site.
 */
#include "vazava/VazavaException.h"

VazavaException::VazavaException(const char* className, const char* file, int32_t line, const char* function,
                                 int32_t code)
    : Exception(className, file, line, function, code, messageOf(code), "") {}

// Being static, it needs no finished object and can run in the constructor's initializer list. The
// results are string literals, so the pointers stay valid for the whole run.
const char* VazavaException::messageOf(int32_t code) {
    switch (code) {
    case WriteError:
        return "Write error";
    case StorageCorrupted:
        return "Storage corrupted";
    case OverwriteError:
        return "Overwrite error";
    case JournalError:
        return "Journal error";
    case PageLinkError:
        return "PageLink error";
    case PageLoadError:
        return "PageLoad error";
    case MediaIdError:
        return "MediaID error";
    case BadPageFull:
        return "Bad Page Full";
    case NotEnoughSpace:
        return "Not enough space";
    case RepositoryMismatch:
        return "Repository is mismatch";
    case InvalidStorage:
        return "Invalid storage";
    case PageOverwritten:
        return "Page overwritten";
    default:
        return "Unknown exception";
    }
}
