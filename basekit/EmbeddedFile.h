#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// A file compiled into a library (see dvr_embed_files): its name without folder and its bytes.
struct EmbeddedFile {
    const char* name;
    const uint8_t* data;
    size_t size;
};
