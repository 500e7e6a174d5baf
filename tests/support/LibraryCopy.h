#pragma once

#include <filesystem>
#include <string>

// A private copy of a built shared library, loaded with dlopen: each copy has its own process-wide state
// and reads the settings file beside it (its name with ".ini" in place of ".so").
class LibraryCopy {
public:
    // Copies the library into `folder`, writes `settings` beside it when not empty, and loads it.
    LibraryCopy(const std::filesystem::path& library, const std::filesystem::path& folder,
                const std::string& settings);
    ~LibraryCopy();
    LibraryCopy(const LibraryCopy&) = delete;
    LibraryCopy& operator=(const LibraryCopy&) = delete;

    // Binds an exported function by name; throws when the copy does not export it.
    template <class F> void bind(F& slot, const char* name) const {
        slot = reinterpret_cast<F>(symbol(name));
    }

    // Unloads the copy; answers whether it is gone from the process.
    bool unload();

    const std::filesystem::path& path() const { return _path; }

private:
    void* symbol(const char* name) const;

    std::filesystem::path _path;
    void* _handle = nullptr;
};
