/*
 * Holds the one picture that all drawing goes to; callers draw first and then call update to show
 * a rect of it. Its own mutex guards the picture, the converted camera image and the device
 * context, separately from the frame lock of the base class.
 */
#pragma once

#include <QImage>
#include <memory>
#include <vector>

#include "codec/ColorConverter.h"
#include "zirovezo/screen/DrawingContext.h"

// The back-end of one 24-bit picture: pictures, backgrounds and on-screen items all drawn into it, and
// every item redrawn after each picture.
class GdiDrawingContext : public DrawingContext {
public:
    GdiDrawingContext(HWND window, CSize size);
    ~GdiDrawingContext() override;

    // Until this has run there is no picture, and getDC answers null. Throws GdiException when the
    // picture cannot be made.
    void initialize() override;
    void cleanup() override;
    platform::gfx::CDC* getDC() override;
    void releaseDC(platform::gfx::CDC* dc) override;
    void resize(CSize size, HWND window) override;
    using DrawingContext::clear;
    // The using line above keeps the overload without arguments visible, which this override would
    // hide.
    void clear(const Rect& rect) override;
    using DrawingContext::update;
    void update(const Rect& rect) override;
    void redrawImage() override;
    void fillRect(const Rect& rect, ARGB color) override;
    void fillBackGroundImage(const Rect& rect, const platform::gfx::Bitmap* image, uint8_t alpha) override;
    void drawOutlinedText(const Rect& rect, const std::wstring& text, ARGB textColor, ARGB outlineColor,
                          const platform::gfx::Font* font, const StringFormat& format) override;
    using DrawingContext::drawImage;
    void drawImage(const Rect& rect, const platform::gfx::Bitmap* image, const Rect& source, ARGB colorKey,
                   uint8_t alpha) override;
    using DrawingContext::drawBitmap;
    void drawBitmap(const Rect& rect, const platform::gfx::Bitmap* bitmap, const Rect& source, uint8_t alpha) override;
    // The keep, ahead and owner arguments are not used: the planes are read during the call only.
    void drawImageData(const Rect& rect, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                       int32_t height, int32_t yStride, int32_t chromaStride, int32_t format, bool keep = true,
                       const ScaledPicture* ahead = nullptr,
                       const std::shared_ptr<const void>& owner = nullptr) override;
    bool makeImageStream(std::vector<uint8_t>& stream, const char* format) override;

    // The picture drawn so far (24-bit).
    const QImage& dibSection() const { return _dibSection; }

private:
    // Neither this nor releaseDrawDib locks the mutex, because resize and cleanup already hold it.
    void initDrawDib();
    void releaseDrawDib();
    // StretchDIBits of the last picture onto its rect, with the source rows the zoom selects.
    void stretchImage();

    Mutex _surfaceMutex;
    QImage _dibSection;
    std::unique_ptr<ColorConverter> _converter;
    // The last converted picture, 3 bytes a pixel; _imageSize tells how much of it is in use.
    std::vector<uint8_t> _imageBuffer;
    // Set only between getDC and releaseDC.
    std::unique_ptr<platform::gfx::CDC> _memoryDC;
};
