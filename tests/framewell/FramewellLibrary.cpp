/*
 * Loads a copy of the plug-in and binds its exported functions by name, and builds folders of
 * symbolic links to the codec libraries the system already has, found by asking the dynamic linker
 * where libavcodec sits.
 */
#include "FramewellLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

namespace fs = std::filesystem;

FramewellLibrary::FramewellLibrary(const fs::path& folder, const std::string& settings)
    : _copy(FRAMEWELL_LIBRARY_PATH, folder, settings) {
    _copy.bind(decoder_open, "decoder_open");
    _copy.bind(decoder_supportHw, "decoder_supportHw");
    _copy.bind(decoder_openHw, "decoder_openHw");
    _copy.bind(decoder_close, "decoder_close");
    _copy.bind(decode, "decode");
    _copy.bind(decodeHw, "decodeHw");
    _copy.bind(decoder_thread_count, "decoder_thread_count");
    _copy.bind(convert, "convert");
    _copy.bind(encoder_open, "encoder_open");
    _copy.bind(encoder_close, "encoder_close");
    _copy.bind(encode, "encode");
}

fs::path systemLibraryFolder() {
    // RTLD_NOLOAD gives a handle only when the library is already in the process, so the copy in
    // use is preferred over loading one.
    void* avcodec = dlopen("libavcodec.so.59", RTLD_NOW | RTLD_NOLOAD);
    if (avcodec == nullptr)
        avcodec = dlopen("libavcodec.so.59", RTLD_NOW);
    link_map* map = nullptr;
    dlinfo(avcodec, RTLD_DI_LINKMAP, &map);
    fs::path folder = fs::path(map->l_name).parent_path();
    // The path was copied out of the link map first, because closing may free the map.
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
