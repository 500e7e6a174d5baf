#include "FramewellLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <link.h>

namespace fs = std::filesystem;

namespace {

template <class F> void bind(void* handle, F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(handle, name));
    ASSERT_NE(slot, nullptr) << name;
}

} // namespace

FramewellLibrary::FramewellLibrary(const fs::path& folder, const std::string& settings)
    : _path(folder / "libFramewell.so") {
    fs::create_directories(folder);
    fs::copy_file(FRAMEWELL_LIBRARY_PATH, _path, fs::copy_options::overwrite_existing);
    if (!settings.empty())
        std::ofstream(folder / "libFramewell.ini") << settings;
    _handle = dlopen(_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (_handle == nullptr)
        throw std::runtime_error(std::string("dlopen: ") + dlerror());
    bind(_handle, decoder_open, "decoder_open");
    bind(_handle, decoder_supportHw, "decoder_supportHw");
    bind(_handle, decoder_openHw, "decoder_openHw");
    bind(_handle, decoder_close, "decoder_close");
    bind(_handle, decode, "decode");
    bind(_handle, decodeHw, "decodeHw");
    bind(_handle, decoder_thread_count, "decoder_thread_count");
    bind(_handle, convert, "convert");
    bind(_handle, encoder_open, "encoder_open");
    bind(_handle, encoder_close, "encoder_close");
    bind(_handle, encode, "encode");
}

FramewellLibrary::~FramewellLibrary() {
    unload();
}

bool FramewellLibrary::unload() {
    if (_handle != nullptr)
        dlclose(_handle);
    _handle = nullptr;
    void* still = dlopen(_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still != nullptr)
        dlclose(still);
    return still == nullptr;
}

fs::path systemLibraryFolder() {
    void* avcodec = dlopen("libavcodec.so.59", RTLD_NOW | RTLD_NOLOAD);
    if (avcodec == nullptr)
        avcodec = dlopen("libavcodec.so.59", RTLD_NOW);
    link_map* map = nullptr;
    dlinfo(avcodec, RTLD_DI_LINKMAP, &map);
    fs::path folder = fs::path(map->l_name).parent_path();
    dlclose(avcodec);
    return folder;
}

void linkCodecLibraries(const fs::path& folder) {
    fs::create_directories(folder);
    fs::path system = systemLibraryFolder();
    for (const char* name : {"libavcodec.so.59", "libavutil.so.57", "libavformat.so.59", "libswscale.so.6",
                             "libavfilter.so.8", "libx264.so.164", "libx265.so.199"})
        fs::create_symlink(system / name, folder / name);
}
