#pragma once

#include <string>

// One shared library opened with dlopen, closed when the object goes.
class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    // Opens `fileName` from `directory` (one trailing '/' or '\\' tolerated), or by the system's
    // library path when the directory is null or empty. Returns false and keeps the errno of the
    // failure when the library cannot be opened.
    bool open(const char* directory, const char* fileName);
    void close();

    bool isOpen() const { return _handle != nullptr; }
    int lastError() const { return _lastError; }
    void* symbol(const char* name) const;

    // Binds `slot` to the library's function `name`; the slot stays null when it is missing.
    template <class F> void bind(F& slot, const char* name) const {
        slot = reinterpret_cast<F>(symbol(name));
    }

    static std::string joinPath(const char* directory, const char* fileName);

private:
    void* _handle = nullptr;
    int _lastError = 0;
};
