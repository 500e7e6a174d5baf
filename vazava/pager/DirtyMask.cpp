/*
 * Keeps the block bitmap's storage and tests it a byte at a time.
 */
#include "vazava/pager/DirtyMask.h"

#include <cstring>
#include <string>

void DirtyMask::resize(uint32_t n) {
    if (n > _allocated) {
        // Nothing is copied over, since resize ends by clearing the mask anyway.
        _bytes.reset();
        _bytes = std::make_unique<uint8_t[]>(n);
        _allocated = n;
    }
    _count = n;
    clear();
}

void DirtyMask::clear() {
    // A mask that was never sized has no array to pass to memset.
    if (_count) {
        std::memset(_bytes.get(), 0, _count);
    }
}

bool DirtyMask::isClean() const {
    for (uint32_t i = 0; i < _count; ++i) {
        if (_bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

bool DirtyMask::isAllSet() const {
    for (uint32_t i = 0; i < _count; ++i) {
        if (_bytes[i] != 0xFF) {
            return false;
        }
    }
    return true;
}

// A single mask byte of 0x05 prints as 0b10100000, the reverse of the usual binary notation.
void DirtyMask::toString(IFormatable& out) const {
    std::string text = "0b";
    for (uint32_t i = 0; i < bitCount(); ++i) {
        text += isSet(i) ? '1' : '0';
    }
    out.format("%s", text.c_str());
}
