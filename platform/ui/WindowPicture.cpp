#include "platform/ui/WindowPicture.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QWidget>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/ui/RepaintRequest.h"
#include "platform/ui/ThreadHandOver.h"
#include "platform/ui/Wnd.h"

namespace platform::ui {
namespace {
std::atomic<WindowPicture::PresentObserver> presentObserver{nullptr};

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr int32_t kOverlayRowsAhead = 4;

uint32_t composed(uint32_t base, uint32_t over, uint32_t key) {
    return ((over & 0x00FFFFFFu) == key ? base : over) | kOpaque;
}

// Each pixel from the overlay, or from the base where the overlay has the key colour (without an overlay,
// from the base), made opaque: the window's picture may be one whose alpha counts.
void compose(uint32_t* to, const uint32_t* base, const uint32_t* over, int32_t count, uint32_t key) {
    int32_t x = 0;
    const auto one = [&](int32_t at) { to[at] = over ? composed(base[at], over[at], key) : base[at] | kOpaque; };
#ifdef __SSE2__
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    for (; x + 4 <= count; x += 4) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + x));
        if (over) {
            const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + x));
            const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(o, colour), keys);
            pixels = _mm_or_si128(_mm_and_si128(keyed, pixels), _mm_andnot_si128(keyed, o));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(pixels, opaque));
    }
#endif
    for (; x < count; ++x) one(x);
}
} // namespace

class WindowPicture::PaintFilter : public QObject {
public:
    explicit PaintFilter(WindowPicture& owner) : _owner(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || watched != _owner._widget) {
            return false;
        }
        _owner.paint(*_owner._widget, static_cast<QPaintEvent*>(event)->region());
        return true;
    }

private:
    WindowPicture& _owner;
};

WindowPicture::WindowPicture() = default;

WindowPicture::~WindowPicture() { attach(0); }

void WindowPicture::attach(HWND window) {
    if (_widget && _filter) {
        _widget->removeEventFilter(_filter.get());
        _widget->setAttribute(Qt::WA_OpaquePaintEvent, _widgetWasOpaque);
    }
    _filter.reset();
    _widget = nullptr;
    _owner = nullptr;
    _window = window;
    CWnd* wnd = window ? CWnd::fromHandle(window) : nullptr;
    if (!wnd || !wnd->widget()) {
        return;
    }
    _widget = wnd->widget();
    _owner = _widget->thread();
    _filter = std::make_unique<PaintFilter>(*this);
    _widget->installEventFilter(_filter.get());
    // The paint covers every pixel of what it repaints: the widget's background need not be filled first.
    _widgetWasOpaque = _widget->testAttribute(Qt::WA_OpaquePaintEvent);
    _widget->setAttribute(Qt::WA_OpaquePaintEvent);
}

void WindowPicture::resize(gfx::CSize size) {
    std::lock_guard<std::mutex> guard(_mutex);
    _size = gfx::CSize(std::max(size.cx, 1), std::max(size.cy, 1));
    _image = QImage();
}

gfx::CSize WindowPicture::size() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _size;
}

QImage& WindowPicture::pixels() {
    if (_image.width() != _size.cx || _image.height() != _size.cy) {
        _image = QImage(_size.cx, _size.cy, QImage::Format_RGB32);
        _image.fill(Qt::black);
    }
    return _image;
}

void WindowPicture::composeInto(QImage& picture, const QImage& source, const gfx::CRect& rect, const QImage* overlay,
                                uint32_t overlayKey, const QRegion* overlayParts) {
    const gfx::CRect r = rect.intersect(gfx::CRect(0, 0, std::min(picture.width(), source.width()),
                                                    std::min(picture.height(), source.height())));
    if (r.isEmpty()) {
        return;
    }
    const bool rgb32 = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
    const bool overlaid = overlay && rgb32 && overlay->width() >= r.right && overlay->height() >= r.bottom;
    const uint32_t key = overlayKey & 0x00FFFFFFu;
    // An RGB32 picture has no alpha to make opaque: its rows are copied as they are.
    const bool copiedAsIs = rgb32 && picture.format() == QImage::Format_RGB32;
    uint8_t* bits = picture.bits();
    const size_t stride = static_cast<size_t>(picture.bytesPerLine());
    const QRect area(r.left, r.top, r.width(), r.height());
    // Where the overlay holds nothing but its key, the source is copied as it is.
    const QRegion composed = overlaid ? (overlayParts ? overlayParts->intersected(area) : QRegion(area)) : QRegion();
    const auto copy = [&](int32_t y, int32_t left, int32_t width) {
        auto* to = reinterpret_cast<uint32_t*>(bits + y * stride) + left;
        if (copiedAsIs) {
            std::memcpy(to, reinterpret_cast<const uint32_t*>(source.constScanLine(y)) + left, size_t(width) * 4);
        } else if (rgb32) {
            compose(to, reinterpret_cast<const uint32_t*>(source.constScanLine(y)) + left, nullptr, width, key);
        } else if (source.format() == QImage::Format_BGR888) {
            const uint8_t* from = source.constScanLine(y) + static_cast<size_t>(left) * 3;
            for (int32_t x = 0; x < width; ++x, from += 3) {
                to[x] = 0xFF000000u | (uint32_t(from[2]) << 16) | (uint32_t(from[1]) << 8) | from[0];
            }
        } else {
            for (int32_t x = 0; x < width; ++x) {
                to[x] = source.pixel(left + x, y) | 0xFF000000u;
            }
        }
    };
    // Row by row, left to right, so that the reads and writes run on as the prefetchers expect. The
    // region's rects come in bands of rows, each band's from left to right.
    const QRect* band = composed.begin();
    for (int32_t y = area.top(); y <= area.bottom(); ++y) {
        while (band != composed.end() && band->bottom() < y) {
            ++band;
        }
        int32_t x = area.left();
        for (const QRect* part = band; part != composed.end() && part->top() <= y; ++part) {
            copy(y, x, part->left() - x);
            const size_t at = static_cast<size_t>(part->left());
#ifdef __SSE2__
            // The overlay is read only here, sparsely: its rows a few ahead are asked for now.
            if (y + kOverlayRowsAhead <= part->bottom()) {
                const auto* ahead = reinterpret_cast<const char*>(
                    reinterpret_cast<const uint32_t*>(overlay->constScanLine(y + kOverlayRowsAhead)) + at);
                for (int32_t line = 0; line < part->width() * 4; line += 64) {
                    _mm_prefetch(ahead + line, _MM_HINT_T0);
                }
            }
#endif
            compose(reinterpret_cast<uint32_t*>(bits + y * stride) + at,
                    reinterpret_cast<const uint32_t*>(source.constScanLine(y)) + at,
                    reinterpret_cast<const uint32_t*>(overlay->constScanLine(y)) + at, part->width(), key);
            x = part->right() + 1;
        }
        copy(y, x, area.right() + 1 - x);
    }
}

void WindowPicture::present(const QImage& source, const gfx::CRect& rect, const QImage* overlay, uint32_t overlayKey,
                            const QRegion* overlayParts) {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        QImage& image = pixels();
        const gfx::CRect r = rect.intersect(gfx::CRect(0, 0, std::min(image.width(), source.width()),
                                                        std::min(image.height(), source.height())));
        if (r.isEmpty()) {
            return;
        }
        composeInto(image, source, r, overlay, overlayKey, overlayParts);
    }
    shown(rect);
}

void WindowPicture::setComposer(Composer composer) {
    std::lock_guard<std::mutex> composing(_composeMutex);
    std::lock_guard<std::mutex> guard(_mutex);
    _composer = std::move(composer);
    // The composer's picture is written anew wherever it is shown.
    _image = QImage();
}

void WindowPicture::invalidate(const gfx::CRect& rect) {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        if (rect.intersect(gfx::CRect(0, 0, _size.cx, _size.cy)).isEmpty() || !_composer) {
            return;
        }
    }
    shown(rect);
}

void WindowPicture::shown(const gfx::CRect& rect) {
    if (const PresentObserver observer = presentObserver.load(std::memory_order_relaxed)) {
        observer(_window.load(), rect);
    }
    // The window's own paint shows what it presents; asking again would paint for ever.
    if (_painting && QThread::currentThread() == _owner.load()) {
        return;
    }
    if (const HWND window = _window.load()) {
        requestRepaint(window, rect);
    }
}

void WindowPicture::setPresentObserver(PresentObserver observer) { presentObserver = observer; }

QImage WindowPicture::snapshot() const {
    std::lock_guard<std::mutex> composing(_composeMutex);
    QImage copy;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        if (!_composer && _image.width() == _size.cx && _image.height() == _size.cy) {
            return _image.copy();
        }
        copy = QImage(_size.cx, _size.cy, QImage::Format_RGB32);
    }
    copy.fill(Qt::black);
    // Without the picture's lock: the composer takes its owner's locks, under which others invalidate.
    if (_composer) {
        _composer(copy, QRegion(copy.rect()));
    }
    return copy;
}

void WindowPicture::paint(QWidget& widget, const QRegion& area) {
    _painting = true;
    if (CWnd* wnd = CWnd::fromHandle(_window.load())) {
        wnd->windowProc(WM_PAINT, 0, 0);
    }
    _painting = false;
    QPainter painter(&widget);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    std::lock_guard<std::mutex> composing(_composeMutex);
    QRegion covered;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        covered = area.intersected(QRect(0, 0, _size.cx, _size.cy));
    }
    // Only the rects asked for are written, each once; what lies beyond the picture is filled.
    for (const QRect& part : area.subtracted(covered)) {
        painter.fillRect(part, Qt::black);
    }
    if (_composer) {
        paintComposed(painter, covered);
        return;
    }
    std::lock_guard<std::mutex> guard(_mutex);
    copyParts(painter, pixels(), covered);
}

void WindowPicture::paintComposed(QPainter& painter, const QRegion& parts) {
    // Painting a window, the painter draws into the 32-bit picture the window system is shown (the
    // window's backing store), at the window's place in it: the composer writes there itself.
    const QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    const QTransform placed = painter.deviceTransform();
    if (device && device->devType() == QInternal::Image && placed.type() <= QTransform::TxTranslate) {
        const auto* shown = static_cast<const QImage*>(device);
        const QPoint at(qRound(placed.dx()), qRound(placed.dy()));
        const QRect inShown = QRect(at, QSize(_size.cx, _size.cy)).intersected(shown->rect());
        const QImage::Format format = shown->format();
        // Opaque pixels are alike in each of these; the X11 platform paints its windows premultiplied.
        const bool pixelsAlike = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                                 format == QImage::Format_ARGB32_Premultiplied;
        if (pixelsAlike && shown->devicePixelRatio() == 1 && inShown.topLeft() == at) {
            // The painter writes into these bytes as they are, shared or not; so does the composer.
            auto* origin = const_cast<uchar*>(shown->constBits()) + static_cast<qsizetype>(at.y()) *
                           shown->bytesPerLine() + static_cast<qsizetype>(at.x()) * 4;
            QImage view(origin, inShown.width(), inShown.height(), shown->bytesPerLine(), format);
            _composer(view, parts.intersected(view.rect()));
            return;
        }
    }
    // Elsewhere (a grab, another kind of picture) through pixels of its own.
    QImage* image = nullptr;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        image = &pixels();
    }
    _composer(*image, parts);
    std::lock_guard<std::mutex> guard(_mutex);
    copyParts(painter, *image, parts);
}

void WindowPicture::copyParts(QPainter& painter, const QImage& image, const QRegion& parts) {
    for (const QRect& part : parts) {
#ifdef DVR_THREAD_CHECKER
        for (int y = part.top(); y <= part.bottom(); ++y) {
            readByQt(image.constScanLine(y) + static_cast<size_t>(part.left()) * 4,
                     static_cast<size_t>(part.width()) * 4);
        }
#endif
        painter.drawImage(part.topLeft(), image, part);
    }
}

} // namespace platform::ui
