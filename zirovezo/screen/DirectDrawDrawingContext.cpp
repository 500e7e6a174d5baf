/*
 * Draws tiles through three surfaces: the back surface for pictures and backgrounds, a
 * colour-keyed one for the on-screen display, and a YV12 one for a kept picture. Drawing calls
 * change surfaces, update() invalidates part of the window picture, and that picture calls
 * compose() to merge the display over the back surface. Lost surfaces are restored in place or,
 * failing that, rebuilt by restoreDirectDraw(). _surfaceMutex is taken before _pixelsMutex;
 * scaleImageData() takes only the second, shared, so tiles can be scaled beside other work.
 * initialize() must come before drawing.
 */
#include "zirovezo/screen/DirectDrawDrawingContext.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "basekit/DebugOutput.h"
#include "basekit/thread/Thread.h"
#include "platform/ui/Window.h"
#include "zirovezo/screen/DrawingContextException.h"

using namespace platform::gfx;

namespace {
constexpr int32_t kRestoreAttempts = 100;
constexpr int32_t kRestoreCallbackCode = 3;
constexpr uint32_t kBlack = 0xFF000000u;

// Cuts a rect to the surface: (700, 500) sized 200x200 on an 800x600 surface leaves 100x100. A
// rect wholly outside comes out empty, which the callers test.
CRect clipped(const DrawingContext::Rect& rect, CSize size) {
    return rect.toCRect().intersect(CRect(0, 0, size.cx, size.cy));
}
} // namespace

DirectDrawDrawingContext::DirectDrawDrawingContext(HWND window, CSize size)
    : DrawingContext(window, size, ImagePixelFormatYV12, 1) {
    _picture.setComposer([this](QImage& picture, const QRegion& parts) { compose(picture, parts); });
}

DirectDrawDrawingContext::~DirectDrawDrawingContext() {
    // Taken off first, since the composer captures this object and reads the surfaces released
    // below.
    _picture.setComposer(nullptr);
    releaseSurfaces();
    // An exception must not leave a destructor, so it is printed and dropped here.
    try {
        cleanupDirectDraw();
    } catch (DirectDrawException& e) {
        debugPrintExceptionln(e);
    }
    _surfaces.clear();
}

// The order matters: createSurfaces() throws unless initDirectDraw() has run. Exceptions go on to
// the caller here, unlike in the drawing methods.
void DirectDrawDrawingContext::initialize() {
    initDirectDraw();
    createSurfaces(_size);
}

void DirectDrawDrawingContext::cleanup() {
    MutexLock guard(_surfaceMutex);
    releaseSurfaces();
    cleanupDirectDraw();
}

DirectDrawDrawingContext::Surface* DirectDrawDrawingContext::getSurface(int32_t key) const {
    const auto found = _surfaces.find(key);
    return found == _surfaces.end() ? nullptr : found->second.get();
}

// The state is a plain flag; createSurfaces() refuses to work without it and withRestore() takes
// its absence as a reason to rebuild.
void DirectDrawDrawingContext::initDirectDraw() { _directDraw = true; }

void DirectDrawDrawingContext::cleanupDirectDraw() { _directDraw = false; }

void DirectDrawDrawingContext::createSurfaces(CSize size) {
    if (!_directDraw) {
        THROW_DIRECTDRAW(DDERR_GENERIC);
    }
    // The surface lock first, as everywhere: the compose takes the memory lock under it.
    MutexLock guard(_surfaceMutex);
    // Exclusive, so this waits for scalings in progress, which write to the back surface about to
    // be replaced.
    std::unique_lock<std::shared_mutex> pixels(_pixelsMutex);
    // Pictures scaled ahead onto the old surface must not be taken for present ones:
    // drawImageData() compares the generation.
    picturesLost();
    createPrimarySurface();
    createBackSurface();
    createOSDSurface(size);
    // Needs the back and display surfaces to exist, and paints over both; the clear() below
    // removes what it leaves.
    _colorKeyBlt = testColorKey();
    // Made for the largest picture allowed, so keeping one of another size needs no new surface.
    createImageSurface(CSize(kMaxImageWidth, kMaxImageHeight));
    clear();
}

void DirectDrawDrawingContext::createPrimarySurface() { _picture.resize(_size); }

void DirectDrawDrawingContext::createBackSurface() {
    _surfaces[BackSurface] = std::make_unique<Surface>(Surface::Format::Rgb32, _size.cx, _size.cy);
}

void DirectDrawDrawingContext::createOSDSurface(CSize size) {
    _surfaces[OSDSurface] = std::make_unique<Surface>(Surface::Format::Rgb32, size.cx, size.cy);
}

void DirectDrawDrawingContext::createImageSurface(CSize size) {
    _surfaces[ImageSurface] = std::make_unique<Surface>(Surface::Format::Yv12, size.cx, size.cy);
}

// Finds out by trial whether keyed blits work. The back surface is made black, the display is
// filled with the key and blitted over it. If the first pixel still isn't the key colour, the key
// was honoured. The top byte is masked off, as only the colour is compared.
bool DirectDrawDrawingContext::testColorKey() {
    Surface* osd = getSurface(OSDSurface);
    Surface* back = getSurface(BackSurface);
    if (osd->setColorKey(kTransparentKey) != DD_OK) {
        debugPrintln("~~~~~~~~~~~~~~~fail setColorkey");
        return false;
    }
    back->colorFill(back->bounds(), kBlack);
    osd->colorFill(osd->bounds(), kTransparentKey);
    back->blt(back->bounds(), *osd, osd->bounds(), true);
    Surface::Locked locked;
    if (back->lock(locked) != DD_OK) {
        return true;
    }
    const uint32_t first = *reinterpret_cast<const uint32_t*>(locked.data) & 0x00FFFFFFu;
    back->unlock();
    return first != kTransparentKey;
}

void DirectDrawDrawingContext::releaseSurfaces() {
    MutexLock guard(_surfaceMutex);
    std::unique_lock<std::shared_mutex> pixels(_pixelsMutex);
    // The DC paints on the display surface, so it has to go before that surface does.
    _osdDC.reset();
    while (!_surfaces.empty()) {
        _surfaces.erase(std::prev(_surfaces.end()));
    }
}

// Tears everything down and builds it again, with up to 100 attempts. A failed one costs at least
// 110 ms, so a lasting failure holds the surface lock for about 11 seconds. All Surface pointers
// fetched before the call are invalid after it.
void DirectDrawDrawingContext::restoreDirectDraw(bool notify) {
    MutexLock guard(_surfaceMutex);
    for (int32_t attempt = 1; attempt <= kRestoreAttempts; ++attempt) {
        try {
            releaseSurfaces();
            cleanupDirectDraw();
            Thread::sleep(10);
            initDirectDraw();
            createSurfaces(_size);
            if (notify && _restoreCallback) {
                // Runs under the surface lock and inside the try: a DirectDrawException from the
                // callback counts as a failed attempt.
                _restoreCallback(_restoreCallbackData, kRestoreCallbackCode);
            }
            return;
        } catch (DirectDrawException& e) {
            debugPrintln("DirectDrawDrawingContext::restoreDirectDraw() retry = %d", attempt);
            debugPrintExceptionln(e);
            Thread::sleep(100);
        }
    }
}

void DirectDrawDrawingContext::resize(CSize size, HWND window) {
    MutexLock guard(_surfaceMutex);
    adoptWindow(window);
    // Set before the rebuild, because createSurfaces() takes its dimensions from _size.
    _size = size;
    restoreDirectDraw(false);
    _imageSize = CSize();
    // A zero size makes redrawImage() do nothing until a new picture is kept; releasing the owner
    // lets go of the old planes.
    _keptSize = CSize();
    _keptOwner.reset();
}

template <class Blit>
void DirectDrawDrawingContext::withRestore(Surface* dest, Surface* source, Blit blit) {
    try {
        if (!_directDraw || !dest) {
            restoreDirectDraw(true);
            return;
        }
        int32_t result = blit();
        if (result == DDERR_EXCEPTION) {
            debugPrintln("blt DDERR_EXCEPTION");
            return;
        }
        if (result == DD_OK) {
            return;
        }
        if (result != DDERR_SURFACELOST) {
            THROW_DIRECTDRAW(result);
        }
        result = dest->restore();
        if (result == DDERR_WRONGMODE) {
            restoreDirectDraw(true);
            // The rebuild has freed dest and source, which the step has captured, so it can't be
            // run again here.
            return;
        }
        if (result != DD_OK) {
            THROW_DIRECTDRAW(result);
        }
        if (source && (result = source->restore()) != DD_OK) {
            THROW_DIRECTDRAW(result);
        }
        // A restored surface is black, not keyed: the display may show anywhere, pictures nowhere.
        inkEverywhere();
        picturesLost();
        result = blit();
        // A second loss is not retried in place; the rebuild leaves this drawing out, and the
        // notified owner can draw anew.
        if (result == DDERR_SURFACELOST) {
            restoreDirectDraw(true);
        } else if (result != DD_OK) {
            THROW_DIRECTDRAW(result);
        }
    } catch (DirectDrawException& e) {
        debugPrintExceptionln(e);
    }
}

void DirectDrawDrawingContext::blt(Surface* dest, const CRect& destRect, Surface* source, const CRect& sourceRect) {
    withRestore(dest, source, [&] { return dest->blt(destRect, *source, sourceRect); });
}

void DirectDrawDrawingContext::colorFill(Surface* dest, const CRect& rect, uint32_t pixel) {
    withRestore(dest, nullptr, [&] { return dest->colorFill(rect, pixel); });
}

// Opens a DC on a surface, restoring it once if it was lost; null when that fails. The caller
// holds the surface lock for as long as it uses the DC.
std::unique_ptr<CDC> DirectDrawDrawingContext::surfaceDC(int32_t key) {
    std::unique_ptr<CDC> dc;
    try {
        Surface* surface = getSurface(key);
        if (!surface) {
            return nullptr;
        }
        int32_t result = surface->getDC(dc);
        if (result == DDERR_SURFACELOST) {
            inkEverywhere();
            result = surface->restore();
            picturesLost();
            if (result == DDERR_WRONGMODE) {
                restoreDirectDraw(true);
                // The rebuild replaced the surface, so the old pointer must not be used.
                surface = getSurface(key);
                if (!surface) {
                    return nullptr;
                }
            } else if (result != DD_OK) {
                THROW_DIRECTDRAW(result);
            }
            result = surface->getDC(dc);
            if (result == DDERR_SURFACELOST) {
                restoreDirectDraw(true);
                return nullptr;
            }
        }
        if (result != DD_OK) {
            THROW_DIRECTDRAW(result);
        }
    } catch (DirectDrawException& e) {
        debugPrintExceptionln(e);
        return nullptr;
    }
    // Text on the keyed surface is drawn without antialiasing: blended edges would keep magenta fringes.
    dc->painter().setRenderHint(QPainter::TextAntialiasing, false);
    dc->painter().setRenderHint(QPainter::Antialiasing, false);
    return dc;
}

CDC* DirectDrawDrawingContext::getDC() { return getDCFor(QRegion(0, 0, _size.cx, _size.cy)); }

// On success the surface lock stays held until releaseDC(), so each DC returned must be released
// by the same thread. On null the lock is already free. The extent has to cover all that will be
// painted, because compose() looks for the display only inside _osdInk.
CDC* DirectDrawDrawingContext::getDCFor(const QRegion& extent) {
    _surfaceMutex.lock();
    _osdDC = surfaceDC(OSDSurface);
    if (!_osdDC) {
        _surfaceMutex.unlock();
        return nullptr;
    }
    _osdInk += extent;
    return _osdDC.get();
}

void DirectDrawDrawingContext::releaseDC(CDC* dc) {
    // A null or foreign DC is ignored; unlocking for it would release a lock that this call
    // doesn't own.
    if (!dc || dc != _osdDC.get()) {
        return;
    }
    // Painting ends before the lock is given back, since compose() may read the surface right
    // after.
    _osdDC.reset();
    _surfaceMutex.unlock();
}

void DirectDrawDrawingContext::clear(const Rect& rect) {
    MutexLock guard(_surfaceMutex);
    const CRect r = clipped(rect, _size);
    if (r.isEmpty()) {
        return;
    }
    colorFill(getSurface(BackSurface), r, kBlack);
    colorFill(getSurface(OSDSurface), r, kTransparentKey);
    // The rect holds nothing but the key now, so compose() can skip the display there.
    _osdInk -= QRegion(r.left, r.top, r.width(), r.height());
}

void DirectDrawDrawingContext::update(const Rect& rect) {
    MutexLock guard(_surfaceMutex);
    const CRect r = clipped(rect, _size);
    if (r.isEmpty()) {
        return;
    }
    Surface* back = getSurface(BackSurface);
    Surface* osd = getSurface(OSDSurface);
    // Nothing is copied here: the step only checks both surfaces and invalidates the rect.
    // Reporting a loss as its result lets withRestore() restore them and run it again.
    withRestore(back, osd, [&] {
        if (back->isLost() || !osd || osd->isLost()) {
            return DDERR_SURFACELOST;
        }
        _picture.invalidate(r);
        return DD_OK;
    });
}

void DirectDrawDrawingContext::compose(QImage& picture, const QRegion& parts) {
    // The on-screen display is composed over the pictures on their way to the window, so that the back
    // surface keeps pictures and backgrounds only (a screenshot shows no on-screen display). The
    // display's own colour key serves when it honours one; else the key is given with the compose. The
    // pixels are read under the surface lock, which the fills, blits and display drawings hold, and the
    // memory lock alone, which the pictures scaled ahead share: nothing writes the rects while they are read.
    MutexLock guard(_surfaceMutex);
    Surface* back = getSurface(BackSurface);
    Surface* osd = getSurface(OSDSurface);
    // A lost surface is restored by the update that finds it, which asks again.
    if (!back || back->isLost() || !osd || osd->isLost()) {
        return;
    }
    // Display pixels matter only where something may have been drawn, so the rest of the parts
    // needs no keying.
    const QRegion ink = _osdInk.intersected(parts);
    const uint32_t key = _colorKeyBlt ? osd->colorKey() : kTransparentKey;
    std::unique_lock<std::shared_mutex> pixels(_pixelsMutex);
    for (const QRect& part : parts) {
        // QRect's right and bottom are the last pixels inside, while CRect's lie one past them: a
        // part 10 wide at 0 has right() 9 and becomes 0 to 10.
        platform::ui::WindowPicture::composeInto(picture, back->image(), CRect(part.left(), part.top(),
                                                 part.right() + 1, part.bottom() + 1), &osd->image(), key, &ink);
    }
}

// Picks the part of the picture to show, in picture pixels, leaving out a 2 pixel edge. A 704x576
// picture gives (2, 2, 702, 574); with a zoom rect of (0, 0, 352, 288) it gives (2, 2, 350, 288).
// A picture 4 pixels wide or less leaves an empty rect, and the callers then scale nothing.
CRect DirectDrawDrawingContext::imageSourceRect(CSize size) const {
    const int32_t width = size.cx;
    const int32_t height = size.cy;
    CRect source(2, 2, width - 2, height - 2);
    if (_zoomed) {
        source = CRect(std::max(_zoomRect.left, 2), std::max(_zoomRect.top, 2), _zoomRect.right - 2, _zoomRect.bottom);
    }
    return source.intersect(CRect(0, 0, width, height));
}

void DirectDrawDrawingContext::scaleImageData(ScaledPicture& ahead, const Rect& rect, const uint8_t* y,
                                              const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
                                              int32_t yStride, int32_t chromaStride, int32_t format) {
    // Reset first, so that any early return leaves drawImageData() to scale the picture itself.
    ahead.ready = false;
    const CRect dest = rect.toCRect();
    if ((format != ImagePixelFormatYV12 && format != ImagePixelFormatYV16) || width <= 0 || height <= 0 ||
        width > kMaxImageWidth || height > kMaxImageHeight || dest.isEmpty()) {
        return;
    }
    const CSize size(width, height);
    const CRect source = imageSourceRect(size);
    if (source.isEmpty()) {
        return;
    }
    // The scaler stays with the tile's ScaledPicture and is used again for its next pictures.
    if (!ahead.scaler) {
        ahead.scaler = std::make_unique<platform::gfx::PictureScaler>();
    }
    // Straight onto the back surface, where only this caller draws in the rect: the surfaces stay while
    // their memory lock is shared; a loss after this count was read makes the draw scale again.
    std::shared_lock<std::shared_mutex> pixels(_pixelsMutex);
    // Read before scaling: if the surfaces are lost meanwhile, the stored number is already out of
    // date and the result is not used.
    const uint64_t generation = _picturesGeneration.load();
    Surface* back = getSurface(BackSurface);
    // A rect reaching past the surface is refused, not cut, as the source part would no longer
    // match it.
    if (!back || dest.intersect(back->bounds()) != dest) {
        return;
    }
    const Planes planes(y, u, v, yStride, chromaStride, format);
    if (back->scalePlanes(dest, planes.planes, planes.strides, size, source, *ahead.scaler) != DD_OK) {
        return;
    }
    // Records what was scaled, from where and to where. drawImageData() compares all of it, and
    // ready is set last, when the rest is filled in.
    ahead.planes[0] = y;
    ahead.planes[1] = u;
    ahead.planes[2] = v;
    ahead.size = size;
    ahead.source = source;
    ahead.dest = dest;
    ahead.generation = generation;
    ahead.ready = true;
}

DirectDrawDrawingContext::Planes::Planes(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t yStride,
                                         int32_t chromaStride, int32_t format) {
    // 4:2:2 chroma becomes 4:2:0 by dropping its odd rows.
    const int32_t chromaStep = format == ImagePixelFormatYV12 ? chromaStride : 2 * chromaStride;
    planes[0] = y;
    planes[1] = u;
    planes[2] = v;
    strides[0] = yStride;
    strides[1] = chromaStep;
    strides[2] = chromaStep;
}

// Puts a picture on the back surface and, when asked, keeps it for redrawImage(). _imageSize and
// _imageDestRect are set only once the picture is accepted, and CameraLayer::drawPicture() relies
// on that to notice a refused one.
void DirectDrawDrawingContext::drawImageData(const Rect& rect, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                             int32_t width, int32_t height, int32_t yStride, int32_t chromaStride,
                                             int32_t format, bool keep, const ScaledPicture* ahead,
                                             const std::shared_ptr<const void>& owner) {
    MutexLock guard(_surfaceMutex);
    try {
        if (format != ImagePixelFormatYV12 && format != ImagePixelFormatYV16) {
            THROW_DIRECTDRAW(DDERR_INVALIDPIXELFORMAT);
        }
        if (!fitsImageStore(width, height)) {
            return;
        }
        const Planes planes(y, u, v, yStride, chromaStride, format);
        const CSize size(width, height);
        if (keep && owner) {
            // Held, not copied: its owner keeps the planes unchanged.
            _keptOwner = owner;
            std::copy(planes.planes, planes.planes + 3, _keptPlanes);
            std::copy(planes.strides, planes.strides + 3, _keptStrides);
            _keptSize = size;
            _keptDestRect = rect.toCRect();
        } else if (keep) {
            // YV16 has a chroma row for each picture row and every second one is used, so an odd
            // height rounds up: 5 rows give 0, 2 and 4, which is three. YV12 rounds down to two.
            const int32_t chromaRows = format == ImagePixelFormatYV12 ? height / 2 : (height + 1) / 2;
            if (!keepImage(planes.planes, planes.strides, size, chromaRows)) {
                return;
            }
            // Without an owner redrawImage() reads the image surface, so an earlier owner has to
            // be let go.
            _keptOwner.reset();
            _keptSize = size;
            _keptDestRect = rect.toCRect();
        }
        _imageSize = size;
        _imageDestRect = rect.toCRect();
        const CRect source = imageSourceRect(size);
        if (!source.isEmpty()) {
            // Scaled ahead from these planes for this rect and part, and not lost since, the picture is in
            // place already; else it goes from its own planes to the tile in one scaling step.
            Surface* back = getSurface(BackSurface);
            // Each condition guards against a stale result: other planes, another size, a zoom
            // changed since, a moved tile, or surfaces lost after the scaling.
            const bool scaled = back && !back->isLost() && ahead && ahead->ready && ahead->planes[0] == y &&
                                ahead->planes[1] == u &&
                                ahead->planes[2] == v && ahead->size == size && ahead->source == source &&
                                ahead->dest == _imageDestRect && ahead->generation == _picturesGeneration.load();
            if (!scaled) {
                withRestore(back, nullptr, [&] {
                    return back->scalePlanes(_imageDestRect, planes.planes, planes.strides, size, source);
                });
            }
        }
        if (_osdRepaintState == 0) {
            _osdRepaintState = 1;
        }
    } catch (DirectDrawException& e) {
        debugPrintExceptionln(e);
        _osdRepaintState = 0;
    }
}

// Copies the planes into the image surface; false means that nothing was kept and the caller
// stops. Other failures are thrown and caught in drawImageData().
bool DirectDrawDrawingContext::keepImage(const uint8_t* const planes[3], const int32_t strides[3], CSize size,
                                         int32_t chromaRows) {
    Surface* image = getSurface(ImageSurface);
    if (!image) {
        return false;
    }
    Surface::Locked locked;
    int32_t result = image->lock(locked);
    if (result == DDERR_SURFACELOST) {
        result = image->restore();
        if (result == DDERR_WRONGMODE) {
            restoreDirectDraw(true);
            return false;
        }
        if (result != DD_OK) {
            THROW_DIRECTDRAW(result);
        }
        clear();
        result = image->lock(locked);
        if (result == DDERR_SURFACELOST) {
            restoreDirectDraw(true);
            return false;
        }
    }
    if (result != DD_OK) {
        THROW_DIRECTDRAW(result);
    }
    if (!locked.data || locked.pitch == 0) {
        // The lock succeeded, so it has to be undone even though there is no memory to write to.
        if ((result = image->unlock()) != DD_OK) {
            THROW_DIRECTDRAW(result);
        }
        return false;
    }
    const size_t pitch = static_cast<size_t>(locked.pitch);
    // Y comes first, then V, then U, each chroma plane a quarter of the Y size with half its
    // pitch. With pitch 8 and height 4, Y takes bytes 0 to 31, V starts at 32 and U at 40.
    const size_t planeSize = pitch * static_cast<size_t>(image->height());
    uint8_t* vPlane = locked.data + planeSize;
    uint8_t* uPlane = vPlane + planeSize / 4;
    const size_t chromaWidth = static_cast<size_t>(size.cx / 2);
    for (int32_t row = 0; row < size.cy; ++row) {
        // Copied row by row, because the source stride and the surface pitch may differ; only the
        // picture's width is taken from each row.
        std::memcpy(locked.data + row * pitch, planes[0] + static_cast<ptrdiff_t>(row) * strides[0],
                    static_cast<size_t>(size.cx));
    }
    for (int32_t row = 0; row < chromaRows; ++row) {
        std::memcpy(uPlane + row * (pitch / 2), planes[1] + static_cast<ptrdiff_t>(row) * strides[1], chromaWidth);
        std::memcpy(vPlane + row * (pitch / 2), planes[2] + static_cast<ptrdiff_t>(row) * strides[2], chromaWidth);
    }
    if ((result = image->unlock()) != DD_OK) {
        THROW_DIRECTDRAW(result);
    }
    return true;
}

// Draws the kept picture again with the present zoom, as the source part is computed anew. Planes
// held through an owner are scaled directly; a copied picture is blitted from the image surface.
void DirectDrawDrawingContext::redrawImage() {
    if (_keptSize.cx == 0 || _keptSize.cy == 0) {
        return;
    }
    MutexLock guard(_surfaceMutex);
    const CRect source = imageSourceRect(_keptSize);
    if (source.isEmpty()) {
        return;
    }
    if (_keptOwner) {
        Surface* back = getSurface(BackSurface);
        withRestore(back, nullptr,
                    [&] { return back->scalePlanes(_keptDestRect, _keptPlanes, _keptStrides, _keptSize, source); });
    } else {
        blt(getSurface(BackSurface), _keptDestRect, getSurface(ImageSurface), source);
    }
}

// Touches the back surface only, so text and icons in the rect stay on the display surface.
void DirectDrawDrawingContext::fillRect(const Rect& rect, ARGB color) {
    MutexLock guard(_surfaceMutex);
    const CRect r = clipped(rect, _size);
    if (!r.isEmpty()) {
        colorFill(getSurface(BackSurface), r, color);
    }
}

void DirectDrawDrawingContext::fillBackGroundImage(const Rect& rect, const Bitmap* image, uint8_t alpha) {
    if (!image || !image->lastStatusOk() || rect.isEmpty()) {
        return;
    }
    MutexLock guard(_surfaceMutex);
    if (std::unique_ptr<CDC> dc = surfaceDC(BackSurface)) {
        drawOpaque(*dc, rect, *image, Rect(0, 0, image->getWidth(), image->getHeight()), alpha);
    }
}

void DirectDrawDrawingContext::drawOutlinedText(const Rect& rect, const std::wstring& text, ARGB textColor,
                                                ARGB outlineColor, const Font* font, const StringFormat& format) {
    // The empty extent adds no ink, since the exact region is known only after the text is drawn.
    CDC* dc = getDCFor(QRegion());
    if (!dc) {
        return;
    }
    dc->fillSolidRect(rect.toCRect(), colorRefFromArgb(kTransparentKey));
    const Font& base = font ? *font : _font;
    // Size, style and unit come from the font asked for, but the face is always this one.
    // Antialiasing is off because blended edge pixels would differ from the key and stay visible.
    Font aliased(L"MS Shell Dlg", base.size(), base.style(), base.unit());
    aliased.setAntialiased(false);
    // The rect holds the key but where the text and its outline are.
    _osdInk -= QRegion(rect.x, rect.y, rect.width, rect.height);
    _osdInk += drawOutlined(*dc, rect, text, textColor, outlineColor, aliased, format);
    releaseDC(dc);
}

void DirectDrawDrawingContext::drawImage(const Rect& rect, const Bitmap* image, const Rect& source, ARGB colorKey,
                                         uint8_t alpha) {
    CDC* dc = getDCFor(QRegion(rect.x, rect.y, rect.width, rect.height));
    if (!dc) {
        return;
    }
    if (!image || !image->lastStatusOk()) {
        // Without a usable image the rect is filled with the key, which erases what was there: the
        // pictures below show through again.
        dc->fillSolidRect(rect.toCRect(), colorRefFromArgb(kTransparentKey));
    } else {
        drawKeyed(*dc, rect, *image, source, colorKey, alpha);
    }
    releaseDC(dc);
}

// As drawImage(), but without a colour key for the bitmap: its whole source part is drawn. A null
// bitmap erases the rect, which AnimatedIconOSD::draw() uses for hidden icons.
void DirectDrawDrawingContext::drawBitmap(const Rect& rect, const Bitmap* bitmap, const Rect& source, uint8_t alpha) {
    CDC* dc = getDCFor(QRegion(rect.x, rect.y, rect.width, rect.height));
    if (!dc) {
        return;
    }
    if (!bitmap || !bitmap->lastStatusOk()) {
        dc->fillSolidRect(rect.toCRect(), colorRefFromArgb(kTransparentKey));
    } else {
        drawOpaque(*dc, rect, *bitmap, source, alpha);
    }
    releaseDC(dc);
}

bool DirectDrawDrawingContext::makeImageStream(std::vector<uint8_t>& stream, const char* format) {
    MutexLock guard(_surfaceMutex);
    // Opened for its side effect: surfaceDC() restores a lost back surface. The surface is looked
    // up after it, because a rebuild would have replaced it.
    std::unique_ptr<CDC> dc = surfaceDC(BackSurface);
    Surface* back = getSurface(BackSurface);
    if (!dc || !back) {
        return false;
    }
    // The DC is closed before the pixels are read, so no painter is still open on the surface.
    dc.reset();
    return encode(back->image().copy(0, 0, _size.cx, _size.cy), format, stream);
}
