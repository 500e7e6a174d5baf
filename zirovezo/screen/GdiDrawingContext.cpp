/*
 * Draws everything into one 24-bit picture in memory and copies rects of it into the window on
 * update. Items are drawn between getDC and releaseDC, and the surface mutex stays locked from one
 * to the other, so every context obtained must be given back. Camera pictures are converted into a
 * buffer of their own and stretched from there, which lets redrawImage repeat the last one after
 * its planes are gone.
 */
#include "zirovezo/screen/GdiDrawingContext.h"

#include <cerrno>

#include "basekit/DebugOutput.h"
#include "platform/gfx/StretchDib.h"
#include "zirovezo/screen/DrawingContextException.h"

using namespace platform::gfx;

namespace {
constexpr int32_t kBytesPerPixel = 3;
}

// The buffer is made once for the largest picture, 3 x 2592 x 2048 = 15,925,248 bytes, and
// fitsImageStore keeps larger ones out. The 2 is the on-screen display mode in which items are
// redrawn after each picture.
GdiDrawingContext::GdiDrawingContext(HWND window, CSize size)
    : DrawingContext(window, size, 9, 2), _converter(std::make_unique<ColorConverter>()),
      _imageBuffer(static_cast<size_t>(kBytesPerPixel) * kMaxImageWidth * kMaxImageHeight) {}

GdiDrawingContext::~GdiDrawingContext() { releaseDrawDib(); }

void GdiDrawingContext::initialize() { initDrawDib(); }

void GdiDrawingContext::cleanup() {
    MutexLock guard(_surfaceMutex);
    releaseDrawDib();
}

void GdiDrawingContext::initDrawDib() {
    // A QImage with a side of 0 is null and would be taken for a failure below, so an empty window
    // still gets a picture of 1 by 1.
    _dibSection = QImage(std::max(_size.cx, 1), std::max(_size.cy, 1), QImage::Format_BGR888);
    if (_dibSection.isNull()) {
        throw GdiException(__LINE__, __PRETTY_FUNCTION__, ENOMEM);
    }
    _dibSection.fill(Qt::black);
    _picture.resize(_size);
}

void GdiDrawingContext::releaseDrawDib() {
    // The device context draws on the picture, so it goes first.
    _memoryDC.reset();
    _dibSection = QImage();
}

CDC* GdiDrawingContext::getDC() {
    // Held until releaseDC: two painters on one picture would corrupt it.
    _surfaceMutex.lock();
    if (_dibSection.isNull()) {
        // A caller that gets null does not call releaseDC, so the lock must be let go here.
        _surfaceMutex.unlock();
        return nullptr;
    }
    _memoryDC = std::make_unique<CDC>(&_dibSection);
    return _memoryDC.get();
}

void GdiDrawingContext::releaseDC(CDC* dc) {
    // Null, a foreign context or one already released must not unlock a mutex that the caller does
    // not hold.
    if (!dc || dc != _memoryDC.get()) {
        return;
    }
    _memoryDC.reset();
    _surfaceMutex.unlock();
}

void GdiDrawingContext::resize(CSize size, HWND window) {
    MutexLock guard(_surfaceMutex);
    // A new window is adopted even when the size is the same; the picture and all that is drawn on
    // it are then kept.
    adoptWindow(window);
    if (size == _size) {
        return;
    }
    _size = size;
    releaseDrawDib();
    initDrawDib();
}

void GdiDrawingContext::clear(const Rect& rect) { fillRect(rect, 0xFF000000u); }

void GdiDrawingContext::update(const Rect& rect) {
    MutexLock guard(_surfaceMutex);
    try {
        // A missing picture goes to the handler below, so the caller sees no exception, only a
        // debug line.
        if (_dibSection.isNull()) {
            throw GdiException(__LINE__, __PRETTY_FUNCTION__, EINVAL);
        }
        _picture.present(_dibSection, rect.toCRect());
    } catch (GdiException& e) {
        debugPrintExceptionln(e);
    }
}

void GdiDrawingContext::fillRect(const Rect& rect, ARGB color) {
    if (CDC* dc = getDC()) {
        dc->fillSolidRect(rect.toCRect(), colorRefFromArgb(color));
        releaseDC(dc);
    }
}

void GdiDrawingContext::fillBackGroundImage(const Rect& rect, const Bitmap* image, uint8_t alpha) {
    drawBitmap(rect, image, alpha);
}

void GdiDrawingContext::drawOutlinedText(const Rect& rect, const std::wstring& text, ARGB textColor,
                                         ARGB outlineColor, const Font* font, const StringFormat& format) {
    if (CDC* dc = getDC()) {
        drawOutlined(*dc, rect, text, textColor, outlineColor, font ? *font : _font, format);
        releaseDC(dc);
    }
}

void GdiDrawingContext::drawImage(const Rect& rect, const Bitmap* image, const Rect& source, ARGB colorKey,
                                  uint8_t alpha) {
    if (!image || !image->lastStatusOk()) {
        return;
    }
    if (CDC* dc = getDC()) {
        drawKeyed(*dc, rect, *image, source, colorKey, alpha);
        releaseDC(dc);
    }
}

void GdiDrawingContext::drawBitmap(const Rect& rect, const Bitmap* bitmap, const Rect& source, uint8_t alpha) {
    if (!bitmap || !bitmap->lastStatusOk()) {
        return;
    }
    if (CDC* dc = getDC()) {
        drawOpaque(*dc, rect, *bitmap, source, alpha);
        releaseDC(dc);
    }
}

void GdiDrawingContext::drawImageData(const Rect& rect, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                      int32_t width, int32_t height, int32_t yStride, int32_t chromaStride,
                                      int32_t format, bool, const ScaledPicture*, const std::shared_ptr<const void>&) {
    if (format != ImagePixelFormatYV12 || !fitsImageStore(width, height)) {
        return;
    }
    MutexLock guard(_surfaceMutex);
    // The converter takes widths of a multiple of 4 and even heights; it refuses the others.
    if (!_converter->yuv420ToBgr24(y, u, v, _imageBuffer.data(), width, height, yStride, chromaStride)) {
        return;
    }
    // Set only after a successful conversion, so a refused picture leaves the size and rect that
    // redrawImage uses.
    _imageSize = CSize(width, height);
    _imageDestRect = rect.toCRect();
    stretchImage();
}

void GdiDrawingContext::redrawImage() {
    if (_imageSize.cx == 0 || _imageSize.cy == 0) {
        return;
    }
    MutexLock guard(_surfaceMutex);
    stretchImage();
}

void GdiDrawingContext::stretchImage() {
    if (_dibSection.isNull()) {
        return;
    }
    const int32_t width = _imageSize.cx;
    const int32_t height = _imageSize.cy;
    // Source rows count from the bottom. Unzoomed, two rows are left out at either end: a height
    // of 480 gives y = 2 and 476 rows.
    int32_t x = 0, y = 2, sourceWidth = width, rows = height - 4;
    if (_zoomed) {
        x = _zoomRect.left;
        // The zoom rect counts from the top, so it is turned over: height 480, top 100 and bottom
        // 300 give y = 180 and 380 - 180 = 200 rows. The lowest two rows stay left out.
        y = std::max(height - _zoomRect.bottom, 2);
        sourceWidth = _zoomRect.right - _zoomRect.left;
        rows = (height - _zoomRect.top) - y;
    }
    stretchDibBits(_dibSection, _imageDestRect, _imageBuffer.data(), width, height, x, y, sourceWidth, rows);
}

bool GdiDrawingContext::makeImageStream(std::vector<uint8_t>& stream, const char* format) {
    MutexLock guard(_surfaceMutex);
    return !_dibSection.isNull() && encode(_dibSection, format, stream);
}
