#pragma once

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

namespace platform::gfx {

// Text layout flags of drawText, with their Windows values.
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;
constexpr uint32_t DT_BOTTOM = 0x0008;
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_NOPREFIX = 0x0800;
constexpr uint32_t DT_END_ELLIPSIS = 0x8000;

// String alignment of drawString: near, centre, far.
enum StringAlignment : int32_t { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

// A drawing context over a QPainter: what the design's GDI and GDI+ drawing calls become.
// Coordinates are relative to the viewport origin.
class CDC {
public:
    explicit CDC(QPaintDevice* device);
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    QPainter& painter() { return _painter; }

    void fillSolidRect(const CRect& rect, COLORREF color);
    void fillRect(const CRect& rect, ARGB color);
    void frameRect(const CRect& rect, COLORREF color);
    void drawLine(CPoint from, CPoint to, COLORREF color, int32_t width = 1);
    void drawPolygon(const std::vector<CPoint>& points, ARGB fill, ARGB outline);
    void drawEllipse(const CRect& rect, ARGB fill, ARGB outline);

    // GDI text with the selected font and text colour.
    void selectFont(const Font& font);
    void setTextColor(COLORREF color) { _textColor = color; }
    void drawText(const std::wstring& text, const CRect& rect, uint32_t format);
    CSize textExtent(const std::wstring& text);

    // GDI+ text: alignment and line alignment (near, centre, far), cut with an ellipsis.
    void drawString(const std::wstring& text, const Font& font, ARGB color, float x, float y, float width,
                    float height, StringAlignment alignment, StringAlignment lineAlignment);

    // The whole bitmap stretched to the rectangle, with its alpha; a bitmap that failed to load is skipped.
    void drawImage(const Bitmap& bitmap, const CRect& rect, float opacity = 1.0f);
    // Opaque magenta behind transparent pixels, then copied (stretched unless the sizes match).
    void blitImage(const Bitmap& bitmap, const CRect& rect);
    // Copies pixels from a bitmap, leaving out those of the key colour.
    void transparentBlt(const CRect& dest, const QImage& source, const CRect& sourceRect, COLORREF key);
    // Copies a source area of another picture.
    void bitBlt(const CRect& dest, const QImage& source, CPoint sourceOrigin);
    // Blends a picture onto this one with a constant alpha (0 to 255).
    void alphaBlend(const CRect& dest, const QImage& source, const CRect& sourceRect, uint8_t alpha);

    CPoint getViewportOrg() const { return _origin; }
    CPoint setViewportOrg(CPoint origin);
    void setClipRect(const CRect& rect);

protected:
    CDC();
    void begin(QPaintDevice* device);

private:
    QPainter _painter;
    CPoint _origin;
    Font _font;
    COLORREF _textColor = 0;
};

// A drawing context over an off-screen picture of a given size.
class MemoryDC : public CDC {
public:
    MemoryDC(int32_t width, int32_t height);
    ~MemoryDC() override;
    // The picture drawn so far (ends the drawing).
    const QImage& image();

private:
    std::unique_ptr<QImage> _image;
};

} // namespace platform::gfx
