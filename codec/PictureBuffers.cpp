/*
 * Allocates the three planes, throwing std::bad_alloc if one fails; planes already made are then
 * freed by their owners.
 */
#include "codec/PictureBuffers.h"

#include <new>

namespace {
constexpr size_t Alignment = 16;

// The size must be a multiple of the alignment: 414720 is 25920 * 16, 103680 is 6480 * 16.
uint8_t* alignedPlane(size_t bytes) {
    void* plane = std::aligned_alloc(Alignment, bytes);
    if (plane == nullptr) {
        throw std::bad_alloc();
    }
    return static_cast<uint8_t*>(plane);
}
} // namespace

PictureBuffers::PictureBuffers()
    : _y(alignedPlane(LumaBytes)), _u(alignedPlane(ChromaBytes)), _v(alignedPlane(ChromaBytes)) {}
