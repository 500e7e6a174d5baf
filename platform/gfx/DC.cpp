/*
 * Carries out GDI-style drawing through one QPainter, which has to be active on a device before
 * anything is drawn. Rectangles and colours are converted on the way in, and calls that change the
 * pen, brush, opacity or hints save and restore the painter around the change. What lasts between
 * calls is the selected font, the text colour, the origin and the clip. MemoryDC adds a picture of
 * its own as the device, and reading that picture ends the painting.
 */
#include "platform/gfx/DC.h"

#include <QFontMetrics>
#include <QPolygon>
#include <QString>
#include <QTextOption>

namespace platform::gfx {
namespace {
// Built from corner and size, since a QRect made from two corners would count the right and bottom
// edges as inside.
QRect toQRect(const CRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

Qt::Alignment horizontal(StringAlignment a) {
    return a == StringAlignmentCenter ? Qt::AlignHCenter : a == StringAlignmentFar ? Qt::AlignRight : Qt::AlignLeft;
}
Qt::Alignment vertical(StringAlignment a) {
    return a == StringAlignmentCenter ? Qt::AlignVCenter : a == StringAlignmentFar ? Qt::AlignBottom : Qt::AlignTop;
}
} // namespace

CDC::CDC() = default;

CDC::CDC(QPaintDevice* device) { begin(device); }

CDC::~CDC() {
    if (_painter.isActive()) {
        _painter.end();
    }
}

void CDC::begin(QPaintDevice* device) {
    // QPainter::begin resets the painter's settings, so the hint has to be set after it.
    _painter.begin(device);
    _painter.setRenderHint(QPainter::TextAntialiasing, true);
}

void CDC::fillSolidRect(const CRect& rect, COLORREF color) { _painter.fillRect(toQRect(rect), toQColor(color)); }

void CDC::fillRect(const CRect& rect, ARGB color) { _painter.fillRect(toQRect(rect), argbToQColor(color)); }

// Four one-pixel strips inside the rectangle: for 0, 0, 10, 5 the bottom strip lies at y = 4 and
// the right one at x = 9. Filling avoids a pen, whose outline would reach one pixel further right
// and down.
void CDC::frameRect(const CRect& rect, COLORREF color) {
    if (rect.isEmpty()) {
        return;
    }
    const QColor c = toQColor(color);
    _painter.fillRect(QRect(rect.left, rect.top, rect.width(), 1), c);
    _painter.fillRect(QRect(rect.left, rect.bottom - 1, rect.width(), 1), c);
    _painter.fillRect(QRect(rect.left, rect.top, 1, rect.height()), c);
    _painter.fillRect(QRect(rect.right - 1, rect.top, 1, rect.height()), c);
}

void CDC::drawLine(CPoint from, CPoint to, COLORREF color, int32_t width) {
    _painter.save();
    _painter.setPen(QPen(toQColor(color), width));
    _painter.drawLine(from.x, from.y, to.x, to.y);
    _painter.restore();
}

void CDC::drawPolygon(const std::vector<CPoint>& points, ARGB fill, ARGB outline) {
    QPolygon polygon;
    for (const CPoint& p : points) {
        polygon << QPoint(p.x, p.y);
    }
    _painter.save();
    _painter.setRenderHint(QPainter::Antialiasing, true);
    _painter.setBrush(argbToQColor(fill));
    _painter.setPen(argbToQColor(outline));
    _painter.drawPolygon(polygon);
    _painter.restore();
}

void CDC::drawEllipse(const CRect& rect, ARGB fill, ARGB outline) {
    _painter.save();
    _painter.setRenderHint(QPainter::Antialiasing, true);
    _painter.setBrush(argbToQColor(fill));
    _painter.setPen(argbToQColor(outline));
    _painter.drawEllipse(toQRect(rect));
    _painter.restore();
}

void CDC::selectFont(const Font& font) { _font = font; }

void CDC::drawText(const std::wstring& text, const CRect& rect, uint32_t format) {
    // Centre wins over right when both are set. A format of 0x25 (centre, vertical centre, single
    // line) gives AlignHCenter with AlignVCenter.
    Qt::Alignment align = (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // The vertical flags count only for a single line; other text starts at the top.
    if (format & DT_SINGLELINE) {
        align |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        align |= Qt::AlignTop;
    }
    QString content = QString::fromStdWString(text);
    _painter.save();
    _painter.setFont(_font.qfont());
    _painter.setPen(toQColor(_textColor));
    if (format & DT_END_ELLIPSIS) {
        // Measured on the device drawn on: its hinting decides the advances.
        content = QFontMetrics(_font.qfont(), _painter.device()).elidedText(content, Qt::ElideRight, rect.width());
    }
    const int wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) ? Qt::TextWordWrap : 0;
    _painter.drawText(toQRect(rect), static_cast<int>(align) | wrap, content);
    _painter.restore();
}

CSize CDC::textExtent(const std::wstring& text) {
    const QFontMetrics metrics(_font.qfont());
    // The height is the font's line height whatever the text, so an empty text has width 0 but
    // still a height.
    return {metrics.horizontalAdvance(QString::fromStdWString(text)), metrics.height()};
}

void CDC::drawString(const std::wstring& text, const Font& font, ARGB color, float x, float y, float width,
                     float height, StringAlignment alignment, StringAlignment lineAlignment) {
    const QRectF area(x, y, width, height);
    // The width is cut to whole pixels (99.9 becomes 99), so the shortened text is measured
    // against no more room than the area has.
    const QString elided = QFontMetrics(font.qfont()).elidedText(QString::fromStdWString(text), Qt::ElideRight,
                                                                 static_cast<int>(width));
    _painter.save();
    _painter.setFont(font.qfont());
    _painter.setPen(argbToQColor(color));
    _painter.drawText(area, static_cast<int>(horizontal(alignment) | vertical(lineAlignment)), elided);
    _painter.restore();
}

void CDC::drawImage(const Bitmap& bitmap, const CRect& rect, float opacity) {
    if (!bitmap.lastStatusOk()) {
        return;
    }
    _painter.save();
    // Opacity multiplies the bitmap's own alpha: 0.5 on a pixel of alpha 128 draws it at about 64.
    _painter.setOpacity(opacity);
    _painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    _painter.drawImage(toQRect(rect), bitmap.image());
    _painter.restore();
}

void CDC::blitImage(const Bitmap& bitmap, const CRect& rect) {
    if (!bitmap.lastStatusOk()) {
        return;
    }
    // RGB32 has no alpha, so the final draw replaces what lies beneath. A half-transparent pixel
    // is mixed with the magenta, not with the target.
    QImage opaque(bitmap.getWidth(), bitmap.getHeight(), QImage::Format_RGB32);
    opaque.fill(QColor(255, 0, 255));
    {
        // The block ends this painter before the picture is read below.
        QPainter composer(&opaque);
        composer.drawImage(0, 0, bitmap.image());
    }
    _painter.drawImage(toQRect(rect), opaque);
}

void CDC::transparentBlt(const CRect& dest, const QImage& source, const CRect& sourceRect, COLORREF key) {
    // Works on a copy, so the source keeps its pixels. ARGB32 is not premultiplied, which lets
    // colours be compared directly as 0xAARRGGBB words.
    QImage part = source.copy(toQRect(sourceRect)).convertToFormat(QImage::Format_ARGB32);
    const QRgb keyPixel = qRgb(getRValue(key), getGValue(key), getBValue(key));
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            // Alpha is masked out because qRgb sets it to 255, while a source pixel may have
            // another value. A match becomes 0, fully transparent, and leaves the target as it
            // was.
            if ((line[x] & 0x00FFFFFFu) == (keyPixel & 0x00FFFFFFu)) {
                line[x] = 0;
            }
        }
    }
    _painter.drawImage(toQRect(dest), part);
}

void CDC::bitBlt(const CRect& dest, const QImage& source, CPoint sourceOrigin) {
    _painter.save();
    // Source mode overwrites the target, alpha included, where the default mode would blend. The
    // area's size comes from dest, so nothing is scaled.
    _painter.setCompositionMode(QPainter::CompositionMode_Source);
    _painter.drawImage(QPoint(dest.left, dest.top), source,
                       QRect(sourceOrigin.x, sourceOrigin.y, dest.width(), dest.height()));
    _painter.restore();
}

void CDC::alphaBlend(const CRect& dest, const QImage& source, const CRect& sourceRect, uint8_t alpha) {
    _painter.save();
    // Dividing by 255.0 keeps the fraction: 128 gives about 0.502, where a whole-number division
    // would give 0 for all but 255.
    _painter.setOpacity(alpha / 255.0);
    _painter.drawImage(toQRect(dest), source, toQRect(sourceRect));
    _painter.restore();
}

CPoint CDC::setViewportOrg(CPoint origin) {
    const CPoint previous = _origin;
    // translate adds to the current transform, so only the difference is applied: from (10, 20) to
    // (15, 5) it moves by (5, -15). The returned origin lets the caller put the old one back.
    _painter.translate(origin.x - _origin.x, origin.y - _origin.y);
    _origin = origin;
    return previous;
}

// Replaces the earlier clip instead of narrowing it; the rectangle is taken relative to the
// current origin.
void CDC::setClipRect(const CRect& rect) { _painter.setClipRect(toQRect(rect)); }

MemoryDC::MemoryDC(int32_t width, int32_t height)
    : _image(std::make_unique<QImage>(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied)) {
    _image->fill(Qt::black);
    begin(_image.get());
}

MemoryDC::~MemoryDC() {
    // _image is destroyed before the base destructor runs, so the painter must let go of it here;
    // the check in ~CDC would come too late.
    if (painter().isActive()) {
        painter().end();
    }
}

// Call it once drawing is finished: the painter is not started again. The reference lives as long
// as this object.
const QImage& MemoryDC::image() {
    if (painter().isActive()) {
        painter().end();
    }
    return *_image;
}

} // namespace platform::gfx
