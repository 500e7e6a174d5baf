/*
 * Lays out a plug-in folder on disk for the codec tests and fetches a handle to a plug-in that is
 * already loaded from such a folder.
 */
#include "PluginFolders.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace fs = std::filesystem;

std::string makePluginFolder(const std::string& folder, const std::string& library, bool withFfmpeg) {
    const fs::path x86 = fs::path(folder) / "x86";
    fs::create_directories(x86);
    fs::copy_file(library, x86 / "libFramewell.so", fs::copy_options::overwrite_existing);
    if (withFfmpeg) {
        // The system's FFmpeg libraries, found through the one this program links.
        Dl_info info{};
        // dladdr names the shared library that holds this function; its directory is where the
        // other FFmpeg libraries are expected.
        EXPECT_NE(dladdr(reinterpret_cast<void*>(&avcodec_version), &info), 0);
        const fs::path system = fs::path(info.dli_fname).parent_path();
        for (const char* name : {"libavcodec.so.59", "libavutil.so.57", "libavformat.so.59",
                                 "libswscale.so.6", "libavfilter.so.8"}) {
            std::error_code ignored;
            // The error_code overload does not throw, so a link left by an earlier call simply
            // stays.
            fs::create_symlink(system / name, x86 / name, ignored);
        }
    }
    return folder;
}

void* loadedLibrary(const std::string& folder) {
    // RTLD_NOLOAD yields null if the library is not loaded. A non-null handle adds a reference,
    // which the caller must release with dlclose before the library can unload.
    return dlopen((fs::path(folder) / "x86" / "libFramewell.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
}
