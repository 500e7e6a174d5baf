/*
 * Holds the drawing steps that do not depend on a particular back-end such as
 * DirectDrawDrawingContext. The frame, dashed rect and string calls borrow a CDC from getDC or
 * getDCFor, draw, and hand it back with releaseDC; when the CDC is null they draw nothing. The
 * outlined, keyed and opaque helpers instead draw on a CDC passed in and leave its release to
 * their caller, restoring the painter state they change. Calls without a rect or source fill in
 * the whole area or whole picture and forward to the overloads that back-ends override.
 */
#include "zirovezo/screen/DrawingContext.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "basekit/DebugOutput.h"
#include "platform/ui/Window.h"

using namespace platform::gfx;

namespace {
// Rows above and below a line of text that its glyphs may reach.
constexpr int32_t kLineMargin = 3;

// The bounds of a premultiplied picture's pixels that are not fully transparent.
QRect inkBounds(const QImage& mask) {
    const int32_t width = mask.width(), height = mask.height();
    // Starting values lie outside the picture, so the first row with ink replaces them all, and
    // right stays -1 when no row has any.
    int32_t left = width, right = -1, top = height, bottom = -1;
    for (int32_t y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(mask.constScanLine(y));
        // OR-ing the whole row first skips blank rows cheaply and guarantees a non-zero pixel,
        // without which the two scans below would run off the row.
        uint32_t any = 0;
        for (int32_t x = 0; x < width; ++x) {
            any |= line[x];
        }
        if (any == 0) {
            continue;
        }
        int32_t first = 0, last = width - 1;
        while (line[first] == 0) {
            ++first;
        }
        while (line[last] == 0) {
            --last;
        }
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    // These QRect corners are inclusive: ink in columns 2 to 5 of row 3 alone gives a rect 4 wide
    // and 1 high.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}
} // namespace

DrawingContext::DrawingContext(HWND window, CSize size, int32_t pixelFormat, int32_t osdMode)
    : _hwnd(window), _pixelFormat(pixelFormat), _size(size), _font(L"Segoe UI", 9.0f, FontStyleRegular, FontUnit::Point),
      _osdMode(osdMode) {
    _picture.attach(window);
}

DrawingContext::~DrawingContext() = default;

void DrawingContext::clear() { clear(Rect(0, 0, _size.cx, _size.cy)); }

void DrawingContext::update() { update(Rect(0, 0, _size.cx, _size.cy)); }

// A null image is still forwarded, with a default source rect, so the overload called here has to
// cope with null.
void DrawingContext::drawImage(const Rect& rect, const Bitmap* image, ARGB colorKey, uint8_t alpha) {
    const Rect whole = image ? Rect(0, 0, image->getWidth(), image->getHeight()) : Rect();
    drawImage(rect, image, whole, colorKey, alpha);
}

void DrawingContext::drawBitmap(const Rect& rect, const Bitmap* bitmap, uint8_t alpha) {
    const Rect whole = bitmap ? Rect(0, 0, bitmap->getWidth(), bitmap->getHeight()) : Rect();
    drawBitmap(rect, bitmap, whole, alpha);
}

// The base does no scaling ahead; clearing ready marks the picture as holding nothing usable, even
// if it was filled earlier.
void DrawingContext::scaleImageData(ScaledPicture& ahead, const Rect&, const uint8_t*, const uint8_t*, const uint8_t*,
                                    int32_t, int32_t, int32_t, int32_t, int32_t) {
    ahead.ready = false;
}

// On a null or dead handle the previous window and picture stay in place; otherwise both are
// switched together so they keep referring to the same window.
bool DrawingContext::adoptWindow(HWND window) {
    if (!window || !platform::ui::isWindow(window)) {
        return false;
    }
    _hwnd = window;
    _picture.attach(window);
    return true;
}

// Both limits are inclusive, and a zero or negative side is refused like an oversized one.
bool DrawingContext::fitsImageStore(int32_t width, int32_t height) {
    if (width > 0 && height > 0 && width <= kMaxImageWidth && height <= kMaxImageHeight) {
        return true;
    }
    debugPrintln("picture %dx%d refused: the image store holds %dx%d", width, height, kMaxImageWidth, kMaxImageHeight);
    return false;
}

// Returns the bounds of what may have been painted, in the CDC's coordinates: empty when nothing
// was drawn, the whole rect for blended text, and a tight box for hard-edged text.
QRect DrawingContext::drawOutlined(CDC& dc, const Rect& rect, const std::wstring& text, ARGB textColor,
                                   ARGB outlineColor, const Font& font, const StringFormat& format) {
    if (rect.isEmpty()) {
        return QRect();
    }
    uint32_t flags = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE;
    flags |= format.alignment == StringAlignmentCenter ? DT_CENTER : format.alignment == StringAlignmentFar ? DT_RIGHT : DT_LEFT;
    flags |= format.lineAlignment == StringAlignmentCenter ? DT_VCENTER
             : format.lineAlignment == StringAlignmentFar  ? DT_BOTTOM
                                                           : 0;
    const QRect area(rect.x, rect.y, rect.width, rect.height);
    static constexpr CPoint kOffsets[] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    QPainter& painter = dc.painter();
    // The outline stays inside the rect, which is all the next text erases.
    painter.save();
    painter.setClipRect(area);
    // Blending needs both the font and the painter to allow it; if either forbids it, the cheaper
    // mask path gives the same hard edges.
    if (!(font.qfont().styleStrategy() & QFont::NoAntialias) && painter.testRenderHint(QPainter::TextAntialiasing)) {
        // Blended glyphs are blended with what lies under them, which a mask cannot stand in for.
        dc.selectFont(font);
        dc.setTextColor(colorRefFromArgb(outlineColor));
        for (const CPoint& offset : kOffsets) {
            CRect r = rect.toCRect();
            r.offset(offset.x, offset.y);
            dc.drawText(text, r, flags);
        }
        dc.setTextColor(colorRefFromArgb(textColor));
        dc.drawText(text, rect.toCRect(), flags);
        painter.restore();
        return area;
    }
    // Hard-edged text is laid out and drawn once, into a mask of its line; the outline is that mask in the
    // outline's colour, moved a pixel each way.
    const int32_t line = QFontMetrics(font.qfont(), painter.device()).height() + 2 * kLineMargin;
    // With a rect 40 high and a 20-pixel line, centred text gets top 10. A rect lower than the
    // line can make top negative, which the intersection below cuts back to the rect.
    const int32_t top = format.lineAlignment == StringAlignmentCenter ? (rect.height - line) / 2
                        : format.lineAlignment == StringAlignmentFar  ? rect.height - line
                                                                      : 0;
    const QRect band = QRect(0, top, rect.width, line).intersected(QRect(0, 0, rect.width, rect.height));
    QImage mask(band.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The scope ends this painter before the mask's pixels are read.
        CDC maskDC(&mask);
        maskDC.painter().setRenderHint(QPainter::TextAntialiasing, false);
        maskDC.selectFont(font);
        maskDC.setTextColor(colorRefFromArgb(textColor));
        // The layout rect keeps its full height but is moved up by the band's top, so alignment
        // comes out as in the real rect. In the example above it runs from -10 to 30, whose
        // centre, 10, is the middle of the 20-row mask.
        maskDC.drawText(text, CRect(0, -band.top(), rect.width, rect.height - band.top()), flags);
    }
    const QRect glyphs = inkBounds(mask);
    if (glyphs.isEmpty()) {
        painter.restore();
        return QRect();
    }
    QImage outline = mask.copy(glyphs);
    {
        QPainter tint(&outline);
        // SourceIn keeps the mask's coverage and replaces only its colour.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(outline.rect(), toQColor(colorRefFromArgb(outlineColor)));
    }
    const QPoint origin = area.topLeft() + band.topLeft();
    const QPoint at = origin + glyphs.topLeft();
    for (const CPoint& offset : kOffsets) {
        painter.drawImage(at + QPoint(offset.x, offset.y), outline);
    }
    // Drawn after the eight shifted copies, which would otherwise cover the text.
    painter.drawImage(at, mask, glyphs);
    painter.restore();
    // Moves the box from mask to CDC coordinates and grows it by the outline's pixel: ink in
    // columns 4 to 20 becomes 3 to 21, unless the rect ends sooner.
    return glyphs.translated(origin).adjusted(-1, -1, 1, 1).intersected(area);
}

void DrawingContext::drawKeyed(CDC& dc, const Rect& rect, const Bitmap& image, const Rect& source, ARGB colorKey,
                               uint8_t alpha) {
    // Unpremultiplied ARGB32 keeps a translucent pixel's colour unscaled, so it can be compared
    // with the key. Working on a copy leaves the caller's bitmap unchanged.
    QImage part = image.image()
                      .copy(QRect(source.x, source.y, source.width, source.height))
                      .convertToFormat(QImage::Format_ARGB32);
    const uint32_t key = colorKey & 0x00FFFFFFu;
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            // Alpha takes no part in the match, so a translucent pixel of the key colour is
            // dropped too.
            if ((line[x] & 0x00FFFFFFu) == key && (line[x] >> 24) != 0) {
                line[x] = 0;
            }
        }
    }
    QPainter& painter = dc.painter();
    painter.save();
    painter.setOpacity(alpha / 255.0);
    painter.drawImage(QRect(rect.x, rect.y, rect.width, rect.height), part);
    painter.restore();
}

// The source is first laid over black, so its transparent parts come out black rather than showing
// the target; only alpha then blends the result, 255 replacing the target fully.
void DrawingContext::drawOpaque(CDC& dc, const Rect& rect, const Bitmap& bitmap, const Rect& source, uint8_t alpha) {
    QImage opaque(source.width, source.height, QImage::Format_RGB32);
    opaque.fill(Qt::black);
    {
        QPainter composer(&opaque);
        composer.drawImage(QPoint(0, 0), bitmap.image(), QRect(source.x, source.y, source.width, source.height));
    }
    QPainter& painter = dc.painter();
    painter.save();
    painter.setOpacity(alpha / 255.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(rect.x, rect.y, rect.width, rect.height), opaque);
    painter.restore();
}

// The base ignores the extent, but an override may rely on it, so callers should pass a region
// covering every pixel they will touch.
CDC* DrawingContext::getDCFor(const QRegion&) { return getDC(); }

namespace {
// The pixels of a rect's border, as wide as given.
QRegion border(const QRect& outer, int32_t width) {
    // A 10 by 10 rect with width 1 leaves an 8 by 8 hole, so 36 pixels. When the rect is too small
    // for a hole, the whole rect is returned.
    return QRegion(outer).subtracted(QRegion(outer.adjusted(width, width, -width, -width)));
}
} // namespace

void DrawingContext::drawFrame(const Rect& rect, ARGB color) {
    if (CDC* dc = getDCFor(border(QRect(rect.x, rect.y, rect.width, rect.height), 1))) {
        dc->frameRect(rect.toCRect(), colorRefFromArgb(color));
        releaseDC(dc);
    }
}

void DrawingContext::drawDashedRect(const Rect& rect, ARGB color) {
    // The pen's line runs along the rect's right and bottom edges, outside it.
    CDC* dc = getDCFor(border(QRect(rect.x - 1, rect.y - 1, rect.width + 3, rect.height + 3), 3));
    if (!dc) {
        return;
    }
    QPainter& painter = dc->painter();
    painter.save();
    // The colour's alpha is forced to opaque, whatever the caller passed.
    painter.setPen(QPen(argbToQColor(color | 0xFF000000u), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // For a rect at 5 with width 10 the line runs at x 5 and 15; the region requested above spans
    // 4 to 6 and 14 to 16, a pixel to spare on either side.
    painter.drawRect(rect.x, rect.y, rect.width, rect.height);
    painter.restore();
    releaseDC(dc);
}

// A null font falls back to the context's own 9-point one, and a null format to the default
// StringFormat.
void DrawingContext::drawString(const Rect& rect, const std::wstring& text, ARGB color, const Font* font,
                                const StringFormat* format) {
    if (CDC* dc = getDC()) {
        const StringFormat f = format ? *format : StringFormat();
        dc->drawString(text, font ? *font : _font, color, float(rect.x), float(rect.y), float(rect.width),
                       float(rect.height), f.alignment, f.lineAlignment);
        releaseDC(dc);
    }
}

// Appends to the stream, keeping what it already holds; when the image cannot be saved in the
// format, the stream is left as it was.
bool DrawingContext::encode(const QImage& image, const char* format, std::vector<uint8_t>& stream) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) {
        return false;
    }
    const QByteArray& bytes = buffer.data();
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    return true;
}
