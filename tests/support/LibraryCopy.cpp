/*
 * Copies a shared library to a path of its own and loads it from there, which makes the loader
 * treat it as a separate library. Symbols are looked up through the handle until it is unloaded.
 */
#include "support/LibraryCopy.h"

#include <dlfcn.h>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

LibraryCopy::LibraryCopy(const fs::path& library, const fs::path& folder, const std::string& settings)
    : _path(folder / library.filename()) {
    fs::create_directories(folder);
    fs::copy_file(library, _path, fs::copy_options::overwrite_existing);
    // Written before dlopen, since a library's initializers run during the load.
    if (!settings.empty())
        std::ofstream(fs::path(_path).replace_extension(".ini")) << settings;
    _handle = dlopen(_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (_handle == nullptr)
        throw std::runtime_error(std::string("dlopen: ") + dlerror());
}

LibraryCopy::~LibraryCopy() {
    unload();
}

void* LibraryCopy::symbol(const char* name) const {
    void* address = _handle != nullptr ? dlsym(_handle, name) : nullptr;
    if (address == nullptr)
        throw std::runtime_error(std::string("missing export ") + name);
    return address;
}

bool LibraryCopy::unload() {
    if (_handle != nullptr)
        dlclose(_handle);
    _handle = nullptr;
    // RTLD_NOLOAD loads nothing: it gives a handle only if the copy is still in the process. That
    // handle counts as a reference and is closed again.
    void* still = dlopen(_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still != nullptr)
        dlclose(still);
    return still == nullptr;
}
