/*
 * Swaps descriptor 2 itself, so output written past the C and C++ streams is redirected too; a
 * duplicate keeps the original open for the destructor.
 */
#include "support/StderrTo.h"

#include <fcntl.h>
#include <unistd.h>

StderrTo::StderrTo(const std::string& path) : _saved(::dup(STDERR_FILENO)) {
    if (path.empty()) {
        ::close(STDERR_FILENO);
        return;
    }
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
}

StderrTo::~StderrTo() {
    ::dup2(_saved, STDERR_FILENO);
    ::close(_saved);
}
