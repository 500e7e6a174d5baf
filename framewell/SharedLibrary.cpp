/*
 * Wraps dlopen and dlsym around one handle at a time. open first closes what was open before,
 * symbol answers null without a handle, and close may be repeated because it clears the handle.
 */
#include "SharedLibrary.h"

#include <cerrno>
#include <dlfcn.h>

SharedLibrary::~SharedLibrary() {
    close();
}

std::string SharedLibrary::joinPath(const char* directory, const char* fileName) {
    if (directory == nullptr || *directory == '\0')
        return fileName;
    std::string path(directory);
    if (path.back() == '/' || path.back() == '\\')
        path.pop_back();
    return path + "/" + fileName;
}

bool SharedLibrary::open(const char* directory, const char* fileName) {
    close();
    errno = 0;
    _handle = dlopen(joinPath(directory, fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlopen need not set errno, so a failure that leaves it at 0 is recorded as ENOENT; 0 thus
    // stands for success.
    _lastError = _handle != nullptr ? 0 : (errno != 0 ? errno : ENOENT);
    return _handle != nullptr;
}

void SharedLibrary::close() {
    if (_handle != nullptr)
        dlclose(_handle);
    _handle = nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
    return _handle != nullptr ? dlsym(_handle, name) : nullptr;
}
