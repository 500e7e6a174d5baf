/*
 * Moves a decoded picture through three stages: it is copied into the image surface, stretched
 * onto the back surface and presented through _picture. init() takes the window's client size and
 * builds the surfaces that later drawing looks up by key. Drawing, presenting and rebuilding share
 * _mutex and nest their locks, so the mutex must let the thread that holds it lock it again.
 * release() and restoreDDraw() destroy the surfaces, so a Surface pointer taken before them must
 * not be used afterwards.
 */
#include "zoneconfig/Graphics.h"

#include <cstring>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/thread/Thread.h"
#include "platform/ui/Wnd.h"

using platform::gfx::CRect;
using platform::gfx::DD_OK;
using platform::gfx::DDERR_GENERIC;
using platform::gfx::DDERR_SURFACELOST;
using platform::gfx::DDERR_WRONGMODE;

namespace zoneconfig {
namespace {
constexpr int32_t kRebuildAttempts = 10;

[[noreturn]] void fail(const char* function, int32_t line, int32_t code) {
    throw Exception("Exception", "Graphics", line, function, code, platform::gfx::directDrawErrorName(code), nullptr);
}
} // namespace

// The window must already exist, since a null handle raises DDERR_GENERIC. _size has to be stored
// before build(), because the primary and back surfaces take their size from it.
void Graphics::init(platform::ui::CWnd& window) {
    try {
        MutexLock guard(_mutex);
        if (!window.getSafeHwnd()) {
            fail(__PRETTY_FUNCTION__, __LINE__, DDERR_GENERIC);
        }
        _picture.attach(window.getSafeHwnd());
        const CRect client = window.getClientRect();
        _size = platform::gfx::CSize(client.width(), client.height());
        build();
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        throw;
    }
}

void Graphics::build() {
    _directDraw = true;
    const int32_t result = createSurfaces();
    if (result != DD_OK) {
        fail(__PRETTY_FUNCTION__, __LINE__, result);
    }
}

// Erases from the highest key down, so the image surface goes before the back surface. Both
// callers hold _mutex.
void Graphics::release() {
    while (!_surfaces.empty()) {
        _surfaces.erase(std::prev(_surfaces.end()));
    }
    _directDraw = false;
}

void Graphics::cleanup() {
    MutexLock guard(_mutex);
    release();
}

int32_t Graphics::createSurfaces() {
    const int32_t result = createPrimarySurface();
    if (result != DD_OK) {
        return result;
    }
    createBackSurface(_size.cx, _size.cy);
    // An empty client area leaves no back surface, hence the null test; otherwise it starts out
    // black.
    if (Surface* back = surface(BackSurface)) {
        back->colorFill(back->bounds(), 0);
    }
    createImageSurface(kInitialImageWidth, kInitialImageHeight);
    return DD_OK;
}

// The primary is _picture and gets no entry in _surfaces, so surface(PrimarySurface) gives null.
int32_t Graphics::createPrimarySurface() {
    _picture.resize(_size);
    return DD_OK;
}

int32_t Graphics::createBackSurface(int32_t width, int32_t height) {
    if (width > 0 && height > 0) {
        _surfaces[BackSurface] = std::make_unique<Surface>(Surface::Format::Rgb32, width, height);
    } else {
        _surfaces.erase(BackSurface);
    }
    return DD_OK;
}

int32_t Graphics::createImageSurface(int32_t width, int32_t height) {
    _surfaces[ImageSurface] = std::make_unique<Surface>(Surface::Format::Yv12, width, height);
    return DD_OK;
}

Graphics::Surface* Graphics::surface(int32_t key) {
    const auto found = _surfaces.find(key);
    return found == _surfaces.end() ? nullptr : found->second.get();
}

int32_t Graphics::restoreDDraw() {
    MutexLock guard(_mutex);
    release();
    Thread::sleep(10);
    _directDraw = true;
    return createSurfaces();
}

// On a lost surface this restores the destination, then the source if it is lost too, and copies
// once more. A changed display mode or a second loss ends in restoreDDraw(). DD_OK can therefore
// also mean that the surfaces were made anew without a copy, and then dest and source no longer
// exist.
int32_t Graphics::blt(Surface* dest, const CRect& destRect, Surface* source, const CRect& sourceRect) {
    if (!dest || !source) {
        return DDERR_GENERIC;
    }
    int32_t result = dest->blt(destRect, *source, sourceRect);
    if (result != DDERR_SURFACELOST) {
        return result;
    }
    result = dest->restore();
    if (result == DDERR_WRONGMODE) {
        return restoreDDraw();
    }
    if (result != DD_OK) {
        return result;
    }
    if (source->isLost() && (result = source->restore()) != DD_OK) {
        return result == DDERR_WRONGMODE ? restoreDDraw() : result;
    }
    result = dest->blt(destRect, *source, sourceRect);
    return result == DDERR_SURFACELOST ? restoreDDraw() : result;
}

void Graphics::clear() {
    MutexLock guard(_mutex);
    if (Surface* back = surface(BackSurface)) {
        back->colorFill(back->bounds(), 0);
    }
}

void Graphics::update(const CRect& rect) {
    MutexLock guard(_mutex);
    Surface* back = surface(BackSurface);
    if (!back) {
        return;
    }
    // A lost surface is only logged here; restoring it is left to blt(), which runs with the next
    // picture.
    if (back->isLost()) {
        debugPrintln("Graphics::update %s", platform::gfx::directDrawErrorName(DDERR_SURFACELOST));
        return;
    }
    _picture.present(back->image(), rect);
}

void Graphics::drawImage(const uint8_t* const planes[3], const CRect& rect, int32_t width, int32_t height,
                         MediaPixelFormat format) {
    if (format != kYV12 && format != kYV16) {
        return;
    }
    try {
        MutexLock guard(_mutex);
        Surface* image = surface(ImageSurface);
        // Each side grows on its own: a 704x240 picture on a 640x480 surface makes it 704x480.
        if (!image || image->width() < width || image->height() < height) {
            createImageSurface(std::max(width, image ? image->width() : 0),
                               std::max(height, image ? image->height() : 0));
            image = surface(ImageSurface);
        }
        Surface::Locked locked;
        int32_t result = image->lock(locked);
        if (result == DDERR_SURFACELOST) {
            result = image->restore();
            if (result == DDERR_WRONGMODE) {
                restoreDDraw();
                return;
            }
            if (result != DD_OK) {
                fail(__PRETTY_FUNCTION__, __LINE__, result);
            }
            result = image->lock(locked);
            if (result == DDERR_SURFACELOST) {
                restoreDDraw();
                return;
            }
        }
        if (result != DD_OK) {
            fail(__PRETTY_FUNCTION__, __LINE__, result);
        }
        if (!locked.data || locked.pitch == 0) {
            image->unlock();
            return;
        }
        // The V plane follows the Y plane and U follows V, both placed by the surface's height,
        // not the picture's. With pitch 640 and height 480, V starts at byte 307200 and U at
        // 384000.
        const int32_t pitch = locked.pitch;
        uint8_t* y = locked.data;
        uint8_t* v = y + static_cast<size_t>(pitch) * image->height();
        uint8_t* u = v + static_cast<size_t>(pitch) * image->height() / 4;
        for (int32_t r = 0; r < height; ++r) {
            std::memcpy(y + static_cast<size_t>(r) * pitch, planes[0] + static_cast<size_t>(r) * width, width);
        }
        const int32_t chromaWidth = width / 2;
        // YV16 has a chroma row for every picture row, YV12 one for every two, so step 2 takes
        // every second row. At width 640, j = 3 reads from byte 3 * 2 * 320 = 1920, the start of
        // chroma row 6.
        const int32_t step = format == kYV16 ? 2 : 1;
        for (int32_t j = 0; j < height / 2; ++j) {
            const size_t source = static_cast<size_t>(j) * step * chromaWidth;
            std::memcpy(v + static_cast<size_t>(j) * pitch / 2, planes[2] + source, chromaWidth);
            std::memcpy(u + static_cast<size_t>(j) * pitch / 2, planes[1] + source, chromaWidth);
        }
        image->unlock();
        Surface* back = surface(BackSurface);
        if (!back) {
            return;
        }
        // The image surface may be larger than the picture, so only its top left width x height
        // part is stretched.
        result = blt(back, back->bounds(), image, CRect(0, 0, width, height));
        if (result != DD_OK) {
            fail(__PRETTY_FUNCTION__, __LINE__, result);
        }
        update(rect);
    } catch (const Exception& e) {
        // Unlike in init(), the exception stops here: the picture is dropped and the drawing
        // thread goes on.
        debugPrintExceptionln(e);
    }
}

// Holds the lock throughout, so a drawing thread waits instead of meeting half-built surfaces.
// init() reads the client size again on each attempt. After ten failed attempts it returns
// normally, and the only trace is what init() logged.
void Graphics::rebuild(platform::ui::CWnd& window) {
    MutexLock guard(_mutex);
    for (int32_t attempt = 0; attempt < kRebuildAttempts; ++attempt) {
        try {
            cleanup();
            Thread::sleep(10);
            init(window);
            return;
        } catch (const Exception&) {
        }
    }
}

} // namespace zoneconfig
