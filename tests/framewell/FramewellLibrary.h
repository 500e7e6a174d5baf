#pragma once

#include "Framewell.h"
#include "support/LibraryCopy.h"

#include <filesystem>
#include <string>

// A private copy of the built plug-in, loaded with dlopen and bound by name as its callers do.
// Each copy has its own process-wide state and reads the settings file beside it.
class FramewellLibrary {
public:
    // Copies the library into `folder`, writes `settings` beside it when not empty, and loads it.
    explicit FramewellLibrary(const std::filesystem::path& folder, const std::string& settings = {});

    // Unloads the copy; answers whether it is gone from the process.
    bool unload() { return _copy.unload(); }

    const std::filesystem::path& path() const { return _copy.path(); }

    decltype(&::decoder_open) decoder_open = nullptr;
    decltype(&::decoder_supportHw) decoder_supportHw = nullptr;
    decltype(&::decoder_openHw) decoder_openHw = nullptr;
    decltype(&::decoder_close) decoder_close = nullptr;
    decltype(&::decode) decode = nullptr;
    decltype(&::decodeHw) decodeHw = nullptr;
    decltype(&::decoder_thread_count) decoder_thread_count = nullptr;
    decltype(&::convert) convert = nullptr;
    decltype(&::encoder_open) encoder_open = nullptr;
    decltype(&::encoder_close) encoder_close = nullptr;
    decltype(&::encode) encode = nullptr;

private:
    LibraryCopy _copy;
};

// A folder holding links to the system's FFmpeg, x264 and x265 libraries, by their sonames.
void linkCodecLibraries(const std::filesystem::path& folder);
// The folder of the system's copy of libavcodec.
std::filesystem::path systemLibraryFolder();
