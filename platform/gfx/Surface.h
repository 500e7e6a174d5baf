#pragma once

#include <QImage>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/gfx/DC.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/PictureScaler.h"

namespace platform::gfx {

// Results of the surface operations, with the display driver's HRESULT values.
constexpr int32_t DD_OK = 0;
constexpr int32_t DDERR_GENERIC = static_cast<int32_t>(0x80004005u);
constexpr int32_t DDERR_INVALIDPARAMS = static_cast<int32_t>(0x80070057u);
constexpr int32_t DDERR_EXCEPTION = static_cast<int32_t>(0x88760037u);
constexpr int32_t DDERR_NOCOLORKEYHW = static_cast<int32_t>(0x88760083u);
constexpr int32_t DDERR_INVALIDPIXELFORMAT = static_cast<int32_t>(0x88760091u);
constexpr int32_t DDERR_SURFACELOST = static_cast<int32_t>(0x887601C2u);
constexpr int32_t DDERR_WRONGMODE = static_cast<int32_t>(0x8876024Bu);
constexpr int32_t DDERR_NOTLOCKED = static_cast<int32_t>(0x887602E6u);

// The symbolic name of a result ("DDERR_SURFACELOST"); "Unknown" for a value without one.
const char* directDrawErrorName(int32_t result);

// An off-screen picture in memory: 32-bit RGB (0xFFRRGGBB pixels) or planar YV12 (Y, then V, then U, the
// chroma planes at half the pitch and half the height). A surface can be lost, as video memory is when the
// display changes: then every operation on it answers DDERR_SURFACELOST until it is restored, and its
// content is gone. Not locked: the owner serialises its use.
class Surface {
public:
    enum class Format { Rgb32, Yv12 };

    Surface(Format format, int32_t width, int32_t height);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface();

    Format format() const { return _format; }
    int32_t width() const { return _width; }
    int32_t height() const { return _height; }
    CRect bounds() const { return CRect(0, 0, _width, _height); }

    // Makes the surface lost; with a changed display mode restoring it fails with DDERR_WRONGMODE.
    void markLost(bool displayModeChanged);
    bool isLost() const { return _lost.load(); }
    // Gives a lost surface its memory back, cleared; DDERR_WRONGMODE when the display mode changed.
    int32_t restore();

    // The source colour key of keyed blits from this surface (a 0x00RRGGBB pixel value); the display may
    // refuse colour keys (setColorKeysRefused), which answers DDERR_NOCOLORKEYHW.
    int32_t setColorKey(uint32_t key);
    uint32_t colorKey() const { return _colorKey; }
    // Whether the display honours source colour keys; decided for the whole process (true at start).
    static void setColorKeysRefused(bool refused);

    // The pixels: a YV12 surface's planes start at data, rows `pitch` bytes apart.
    struct Locked {
        uint8_t* data = nullptr;
        int32_t pitch = 0;
    };
    int32_t lock(Locked& locked);
    int32_t unlock();

    // A drawing context over a 32-bit surface; DDERR_INVALIDPIXELFORMAT for YV12.
    int32_t getDC(std::unique_ptr<CDC>& dc);
    // The 32-bit picture (read it only while nothing draws into it).
    const QImage& image() const { return _image; }

    // Blits with this surface as destination, clipped to both surfaces; an empty rect draws nothing.
    // Fills the rect with a pixel value.
    int32_t colorFill(const CRect& dest, uint32_t pixel);
    // Copies (a 32-bit source), stretching when the sizes differ, or scales and converts a YV12 source
    // (two-tap bilinear, the scaler's fast filter). Keyed, the source's pixels of its colour key are
    // left out.
    int32_t blt(const CRect& dest, Surface& source, const CRect& sourceRect, bool keyed = false);
    // Scales and converts a 4:2:0 picture of the given size straight from its planes (Y, U, V with their
    // strides), as a blit from a YV12 surface holding it would.
    // An odd width is scaled one column wider and shown without that column.
    int32_t scalePlanes(const CRect& dest, const uint8_t* const planes[3], const int32_t strides[3], CSize size,
                        const CRect& sourceRect);
    // The same with the caller's scaler, which lets threads scale into rects of their own at once: this
    // surface's memory is written only there (not its scaler, nor whether it is shared).
    int32_t scalePlanes(const CRect& dest, const uint8_t* const planes[3], const int32_t strides[3], CSize size,
                        const CRect& sourceRect, PictureScaler& scaler);

private:
    void copyFrom(const CRect& dest, const Surface& source, const CRect& sourceRect, bool keyed, uint32_t key);

    Format _format;
    int32_t _width;
    int32_t _height;
    QImage _image;                // Rgb32
    // Yv12: zeroed pages from the system, so that memory is taken only where pictures are written.
    struct FreePlanes {
        void operator()(uint8_t* planes) const { std::free(planes); }
    };
    std::unique_ptr<uint8_t, FreePlanes> _planes;
    size_t _planesSize = 0;
    void allocatePlanes();
    std::atomic<bool> _lost{false};
    std::atomic<bool> _modeChanged{false};
    bool _locked = false;
    bool _hasColorKey = false;
    uint32_t _colorKey = 0;
    PictureScaler _scaler;
};

} // namespace platform::gfx
