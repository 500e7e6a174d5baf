#pragma once

#include <cstring>

// The file name of a source path, for the debug lines that name their place.
inline const char* sourceName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}
