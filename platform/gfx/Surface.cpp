/*
 * Models DirectDraw surfaces in main memory: a surface holds either a 32-bit picture or planar
 * video, and its methods answer DirectDraw result codes. Drawing ends in a 32-bit surface: blt()
 * sends planar sources to the scaler and copies or stretches the others, with a colour key if
 * asked. Marking a surface lost makes access and drawing fail until restore() has cleared it and
 * taken the mark away; callers must then fill it again.
 */
#include "platform/gfx/Surface.h"

#include <QPainter>
#include <cstring>
#include <new>

namespace platform::gfx {
namespace {
// Shared by all surfaces of the process. It is read when a key is set, so keys set earlier keep
// working.
std::atomic<bool> colorKeysRefused{false};

struct ErrorName {
    int32_t result;
    const char* name;
};
constexpr ErrorName kErrorNames[] = {
    {DD_OK, "DD_OK"},
    {DDERR_GENERIC, "DDERR_GENERIC"},
    {DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
    {DDERR_EXCEPTION, "DDERR_EXCEPTION"},
    {DDERR_NOCOLORKEYHW, "DDERR_NOCOLORKEYHW"},
    {DDERR_INVALIDPIXELFORMAT, "DDERR_INVALIDPIXELFORMAT"},
    {DDERR_SURFACELOST, "DDERR_SURFACELOST"},
    {DDERR_WRONGMODE, "DDERR_WRONGMODE"},
    {DDERR_NOTLOCKED, "DDERR_NOTLOCKED"},
};

// Clips dest to the destination bounds and moves the source rect's edges by the same share of its size.
bool clipScaled(CRect& dest, CRect& source, const CRect& destBounds) {
    // A non-empty overlap proves that dest itself has a positive width and height, so the
    // divisions below cannot divide by zero.
    const CRect clipped = dest.intersect(destBounds);
    if (clipped.isEmpty() || source.isEmpty()) {
        return false;
    }
    if (clipped != dest) {
        const int64_t dw = dest.width(), dh = dest.height();
        const int64_t sw = source.width(), sh = source.height();
        // Dest -20 to 80 over source 0 to 50, clipped at 0, starts the source at 20 * 50 / 100 =
        // 10 and still ends it at 50.
        CRect s(source.left + static_cast<int32_t>((clipped.left - dest.left) * sw / dw),
                source.top + static_cast<int32_t>((clipped.top - dest.top) * sh / dh),
                source.left + static_cast<int32_t>((clipped.right - dest.left) * sw / dw),
                source.top + static_cast<int32_t>((clipped.bottom - dest.top) * sh / dh));
        if (s.isEmpty()) {
            return false;
        }
        source = s;
        dest = clipped;
    }
    return true;
}
} // namespace

const char* directDrawErrorName(int32_t result) {
    for (const ErrorName& entry : kErrorNames) {
        if (entry.result == result) {
            return entry.name;
        }
    }
    return "Unknown";
}

// Sizes below 1 become 1, so there is a pixel to address even for an empty request.
Surface::Surface(Format format, int32_t width, int32_t height)
    : _format(format), _width(std::max(width, 1)), _height(std::max(height, 1)) {
    if (_format == Format::Rgb32) {
        _image = QImage(_width, _height, QImage::Format_RGB32);
        _image.fill(0xFF000000u);
    } else {
        // One byte of luma per pixel and two quarter-size chroma planes: 4 by 2 takes 8 + 2 + 2 =
        // 12 bytes.
        _planesSize = static_cast<size_t>(_width) * _height * 3 / 2;
        allocatePlanes();
    }
}

// Replaces the planes with zeroed ones. When this throws inside restore(), the surface is still
// marked lost, as the mark is cleared afterwards.
void Surface::allocatePlanes() {
    _planes.reset(static_cast<uint8_t*>(std::calloc(_planesSize, 1)));
    if (!_planes) {
        throw std::bad_alloc();
    }
}

Surface::~Surface() = default;

void Surface::setColorKeysRefused(bool refused) { colorKeysRefused = refused; }

void Surface::markLost(bool displayModeChanged) {
    _modeChanged = displayModeChanged;
    _lost = true;
}

// Makes the surface usable again with cleared pixels; the colour key is kept. After a display mode
// change it stays lost, and DDERR_WRONGMODE tells the caller so.
int32_t Surface::restore() {
    if (!_lost) {
        return DD_OK;
    }
    if (_modeChanged) {
        return DDERR_WRONGMODE;
    }
    if (_format == Format::Rgb32) {
        _image.fill(0xFF000000u);
    } else {
        allocatePlanes();
    }
    _lost = false;
    return DD_OK;
}

int32_t Surface::setColorKey(uint32_t key) {
    if (_lost) {
        return DDERR_SURFACELOST;
    }
    if (colorKeysRefused) {
        return DDERR_NOCOLORKEYHW;
    }
    _hasColorKey = true;
    // The top byte is dropped because copyFrom() compares 24 bits.
    _colorKey = key & 0x00FFFFFFu;
    return DD_OK;
}

int32_t Surface::lock(Locked& locked) {
    if (_lost) {
        return DDERR_SURFACELOST;
    }
    _locked = true;
    if (_format == Format::Rgb32) {
        locked.data = _image.bits();
        locked.pitch = static_cast<int32_t>(_image.bytesPerLine());
    } else {
        locked.data = _planes.get();
        // The pitch of the luma rows; blt() reads the chroma rows at half of it.
        locked.pitch = _width;
    }
    return DD_OK;
}

int32_t Surface::unlock() {
    if (!_locked) {
        return DDERR_NOTLOCKED;
    }
    _locked = false;
    return DD_OK;
}

int32_t Surface::getDC(std::unique_ptr<CDC>& dc) {
    if (_lost) {
        return DDERR_SURFACELOST;
    }
    if (_format != Format::Rgb32) {
        return DDERR_INVALIDPIXELFORMAT;
    }
    dc = std::make_unique<CDC>(&_image);
    return DD_OK;
}

int32_t Surface::colorFill(const CRect& dest, uint32_t pixel) {
    if (_lost) {
        return DDERR_SURFACELOST;
    }
    if (_format != Format::Rgb32) {
        return DDERR_INVALIDPIXELFORMAT;
    }
    // Without an overlap this is the all-zero rect and the loop below does not run.
    const CRect r = dest.intersect(bounds());
    const uint32_t value = pixel | 0xFF000000u;
    uint8_t* bits = _image.bits();
    const size_t stride = static_cast<size_t>(_image.bytesPerLine());
    for (int32_t y = r.top; y < r.bottom; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(bits + y * stride);
        std::fill(line + r.left, line + r.right, value);
    }
    return DD_OK;
}

int32_t Surface::blt(const CRect& dest, Surface& source, const CRect& sourceRect, bool keyed) {
    if (_lost || source._lost) {
        return DDERR_SURFACELOST;
    }
    if (_format != Format::Rgb32) {
        return DDERR_INVALIDPIXELFORMAT;
    }
    if (source._format == Format::Yv12) {
        const int32_t pitch = source._width;
        const size_t lumaSize = static_cast<size_t>(pitch) * source._height;
        // The buffer stores V ahead of U, while the scaler takes Y, U, V. For 4 by 4 pixels, V
        // starts at byte 16 and U at 20.
        const uint8_t* vPlane = source._planes.get() + lumaSize;
        const uint8_t* const planes[3] = {source._planes.get(), vPlane + lumaSize / 4, vPlane};
        const int32_t strides[3] = {pitch, pitch / 2, pitch / 2};
        return scalePlanes(dest, planes, strides, source.bounds().size(), sourceRect);
    }
    CRect d = dest;
    CRect s = sourceRect.intersect(source.bounds());
    if (!clipScaled(d, s, bounds())) {
        return DD_OK;
    }
    // A keyed request on a source without a key becomes a plain copy.
    keyed = keyed && source._hasColorKey;
    const uint32_t keyValue = source._colorKey;
    if (d.size() == s.size()) {
        copyFrom(d, source, s, keyed, keyValue);
        return DD_OK;
    }
    // Nearest-neighbour scaling makes no blended colours, so the key still matches exactly after
    // the stretch.
    QImage part = source._image.copy(QRect(s.left, s.top, s.width(), s.height()))
                      .scaled(d.width(), d.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Surface stretched(Format::Rgb32, d.width(), d.height());
    stretched._image = std::move(part);
    copyFrom(d, stretched, stretched.bounds(), keyed, keyValue);
    return DD_OK;
}

// Checks nothing itself: both surfaces must be 32-bit, and the rects equal in size and inside
// their pictures, as the clipping and stretching in blt() ensure. Where a source pixel has the key
// colour, the destination keeps its own.
void Surface::copyFrom(const CRect& dest, const Surface& source, const CRect& sourceRect, bool keyed, uint32_t key) {
    const int32_t width = dest.width();
    uint8_t* bits = _image.bits();
    const size_t stride = static_cast<size_t>(_image.bytesPerLine());
    const uint8_t* sourceBits = source._image.constBits();
    const size_t sourceStride = static_cast<size_t>(source._image.bytesPerLine());
    for (int32_t row = 0; row < dest.height(); ++row) {
        auto* to = reinterpret_cast<uint32_t*>(bits + (dest.top + row) * stride) + dest.left;
        const auto* from =
            reinterpret_cast<const uint32_t*>(sourceBits + (sourceRect.top + row) * sourceStride) + sourceRect.left;
        if (!keyed) {
            std::memcpy(to, from, static_cast<size_t>(width) * 4);
            continue;
        }
        for (int32_t i = 0; i < width; ++i) {
            if ((from[i] & 0x00FFFFFFu) != key) {
                to[i] = from[i];
            }
        }
    }
}

// Uses the surface's own scaler, so calls on one surface must not overlap in time; threads that
// scale at once pass their own to the other overload.
int32_t Surface::scalePlanes(const CRect& dest, const uint8_t* const planes[3], const int32_t strides[3], CSize size,
                             const CRect& sourceRect) {
    return scalePlanes(dest, planes, strides, size, sourceRect, _scaler);
}

int32_t Surface::scalePlanes(const CRect& dest, const uint8_t* const planes[3], const int32_t strides[3], CSize size,
                             const CRect& sourceRect, PictureScaler& scaler) {
    if (_lost) {
        return DDERR_SURFACELOST;
    }
    if (_format != Format::Rgb32) {
        return DDERR_INVALIDPIXELFORMAT;
    }
    CRect d = dest;
    CRect s = sourceRect.intersect(CRect(0, 0, size.cx, size.cy));
    if (!clipScaled(d, s, bounds())) {
        return DD_OK;
    }
    // Not bits(): it would note a detach in the picture, which other threads scaling at once read.
    uint8_t* bits = const_cast<uint8_t*>(_image.constBits());
    return scaler.scale(bits, static_cast<size_t>(_image.bytesPerLine()), d, planes, strides, s) ? DD_OK
                                                                                                 : DDERR_GENERIC;
}

} // namespace platform::gfx
