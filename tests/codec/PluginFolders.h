#pragma once

#include <string>

// A folder laid out as the codec module looks for the plug-in: <folder>/x86/libFramewell.so, a copy of the
// given library. With the FFmpeg libraries beside it the real plug-in finds them there.
std::string makePluginFolder(const std::string& folder, const std::string& library, bool withFfmpeg = false);
// The same library file, opened again without loading it anew: a handle to the one already loaded.
void* loadedLibrary(const std::string& folder);
