#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

// Luma and chroma planes of a 720 x 576 4:2:0 picture, each 16-byte aligned: the buffers into which the
// decoders weave two fields.
class PictureBuffers {
public:
    static constexpr int32_t MaxWidth = 720;
    static constexpr int32_t MaxHeight = 576;
    static constexpr uint32_t LumaBytes = 414720;
    static constexpr uint32_t ChromaBytes = 103680;

    PictureBuffers();

    uint8_t* y() const { return _y.get(); }
    uint8_t* u() const { return _u.get(); }
    uint8_t* v() const { return _v.get(); }
    // Whether a woven picture of width x height fits.
    static bool fits(int32_t width, int32_t height) {
        return width > 0 && height > 0 && width <= MaxWidth && height <= MaxHeight;
    }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    using Plane = std::unique_ptr<uint8_t, Free>;

    Plane _y;
    Plane _u;
    Plane _v;
};
