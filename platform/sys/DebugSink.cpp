/*
 * Sends debug text to the first target that applies: an installed capture, the file named in the
 * environment, then stderr. The check for whether output is on walks the same order, so it must
 * change together with the writer. Beside this, a table gives small numeric handles to existing
 * text files, and appending through a handle shares the file writer of the debug output. The
 * capture and the handle table are each guarded by a mutex of their own.
 */
#include "platform/sys/DebugSink.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::sys {
namespace {
// Being made on first use, the mutex and the capture are ready even when a static of another
// source file writes debug text during start-up.
std::mutex& captureMutex() {
    static std::mutex mutex;
    return mutex;
}

DebugCapture& capture() {
    static DebugCapture current;
    return current;
}

void appendToFile(const char* path, const char* text) {
    // O_APPEND moves each write to the current end, so several writers do not overwrite each
    // other. A file that cannot be opened drops the text silently.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const ssize_t ignored = ::write(fd, text, std::strlen(text));
    (void)ignored;
    ::close(fd);
}

bool isNullDevice(const struct stat& file) {
    struct stat null {};
    // Compares device numbers, not paths, so a stderr redirected to the null device is recognised
    // from its descriptor.
    return S_ISCHR(file.st_mode) && ::stat("/dev/null", &null) == 0 && file.st_rdev == null.st_rdev;
}

// Notepad handles are indexes into the table of files found so far.
std::mutex notepadMutex;
std::map<uintptr_t, std::string> notepads;
} // namespace

void debugOutput(const char* text) {
    {
        std::lock_guard<std::mutex> guard(captureMutex());
        if (capture()) {
            // The capture runs with the mutex held, so it must not call debugOutput, debugOutputOn
            // or setDebugCapture itself: the mutex is not recursive.
            capture()(text);
            return;
        }
    }
    if (const char* path = std::getenv("DVR_DEBUG_FILE"); path && *path) {
        appendToFile(path, text);
        return;
    }
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

bool debugOutputOn() {
    {
        std::lock_guard<std::mutex> guard(captureMutex());
        if (capture()) {
            return true;
        }
    }
    struct stat target {};
    if (const char* path = std::getenv("DVR_DEBUG_FILE"); path && *path) {
        // A file not made yet is made by the first write.
        return ::stat(path, &target) != 0 || !isNullDevice(target);
    }
    return ::fstat(STDERR_FILENO, &target) == 0 && !isNullDevice(target);
}

DebugCapture setDebugCapture(DebugCapture next) {
    std::lock_guard<std::mutex> guard(captureMutex());
    DebugCapture previous = std::move(capture());
    capture() = std::move(next);
    return previous;
}

uintptr_t findNotepad(const std::string& title) {
    const char* dir = std::getenv("DVR_NOTEPAD_DIR");
    // A slash in the title could lead out of the folder, so such a title finds nothing.
    if (!dir || !*dir || title.find('/') != std::string::npos) {
        return 0;
    }
    const std::string path = std::string(dir) + "/" + (title.empty() ? std::string("Untitled") : title) + ".txt";
    if (::access(path.c_str(), W_OK) != 0) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(notepadMutex);
    for (const auto& [handle, known] : notepads) {
        if (known == path) {
            return handle;
        }
    }
    // Entries are never erased, so size plus one is always unused and never 0: the first file gets
    // 1, the second 2.
    const uintptr_t handle = notepads.size() + 1;
    notepads.emplace(handle, path);
    return handle;
}

void notepadAppend(uintptr_t notepad, const char* text) {
    std::string path;
    {
        std::lock_guard<std::mutex> guard(notepadMutex);
        const auto found = notepads.find(notepad);
        if (found == notepads.end()) {
            return;
        }
        // The path is copied so that the file is written after the lock is released.
        path = found->second;
    }
    appendToFile(path.c_str(), text);
}

} // namespace platform::sys
