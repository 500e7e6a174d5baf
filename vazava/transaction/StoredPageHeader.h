#pragma once

#include <cstdint>

class Storage;

// Compares the 128-byte header of a page on disk with an image. A page beyond the end of its file was
// never written and differs. Any other read failure is logged (with the prefix) and passed on: a page
// that cannot be read at the moment is not taken as lost.
bool storedHeaderEquals(Storage* storage, uint32_t page, const uint8_t* header, const char* prefix);
