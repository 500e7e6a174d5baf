#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <shared_mutex>

#include "platform/gfx/Surface.h"
#include "zirovezo/screen/DrawingContext.h"

// The back-end of separate surfaces: pictures on the back surface, the on-screen display on a surface of
// its own keyed by magenta, composed over the pictures as the window paints what was updated. Decoded
// pictures are scaled and converted straight from their planes onto the back surface in one step. The kept
// one is held by its owner where it has one, else copied into a YV12 image surface of the largest picture
// size; redrawImage draws it again from there.
class DirectDrawDrawingContext : public DrawingContext {
public:
    using Surface = platform::gfx::Surface;
    enum SurfaceKey : int32_t { PrimarySurface = 0, BackSurface = 1, OSDSurface = 2, ImageSurface = 3 };

    DirectDrawDrawingContext(HWND window, CSize size);
    ~DirectDrawDrawingContext() override;

    void initialize() override;
    void cleanup() override;
    platform::gfx::CDC* getDC() override;
    platform::gfx::CDC* getDCFor(const QRegion& extent) override;
    void releaseDC(platform::gfx::CDC* dc) override;
    void resize(CSize size, HWND window) override;
    using DrawingContext::clear;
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
    void scaleImageData(ScaledPicture& ahead, const Rect& rect, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                        int32_t width, int32_t height, int32_t yStride, int32_t chromaStride,
                        int32_t format) override;
    void drawImageData(const Rect& rect, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                       int32_t height, int32_t yStride, int32_t chromaStride, int32_t format, bool keep = true,
                       const ScaledPicture* ahead = nullptr,
                       const std::shared_ptr<const void>& owner = nullptr) override;
    bool makeImageStream(std::vector<uint8_t>& stream, const char* format) override;

    // A surface by key; null when missing (after a failed restore, or the primary, which is the window's
    // picture).
    Surface* getSurface(int32_t key) const;
    // Whether the display honours the OSD surface's colour key (else the present overrides the key).
    bool isColorKeyBlt() const { return _colorKeyBlt; }

protected:
    virtual void initDirectDraw();
    virtual void cleanupDirectDraw();
    virtual void restoreDirectDraw(bool notify);
    virtual void createSurfaces(CSize size);
    virtual void releaseSurfaces();
    virtual void createPrimarySurface();
    virtual void createBackSurface();
    virtual void createOSDSurface(CSize size);
    virtual void createImageSurface(CSize size);

private:
    // Writes the parts of the window's picture from the back surface and the on-screen display.
    void compose(QImage& picture, const QRegion& parts);
    void blt(Surface* dest, const CRect& destRect, Surface* source, const CRect& sourceRect);
    void colorFill(Surface* dest, const CRect& rect, uint32_t pixel);
    // Runs a blit; on a lost surface restores and retries once, and restores DirectDraw when that fails.
    template <class Blit>
    void withRestore(Surface* dest, Surface* source, Blit blit);
    // A drawing context over a surface, with the lost-surface handling of getDC; null when none.
    std::unique_ptr<platform::gfx::CDC> surfaceDC(int32_t key);
    bool testColorKey();
    // The part of a picture of the size that is shown: its 2-pixel edges cut off, or the zoom rect.
    CRect imageSourceRect(CSize size) const;
    // A picture's planes and strides as a 4:2:0 picture: 4:2:2 chroma without its odd rows.
    struct Planes {
        Planes(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t yStride, int32_t chromaStride,
               int32_t format);
        const uint8_t* planes[3];
        int32_t strides[3];
    };
    // Copies a picture into the image surface for redrawImage; false when it cannot be had.
    bool keepImage(const uint8_t* const planes[3], const int32_t strides[3], CSize size, int32_t chromaRows);

    Mutex _surfaceMutex;
    // Held shared while pictures are scaled onto the back surface outside the surface lock, exclusive
    // while the surfaces are made or let go.
    std::shared_mutex _pixelsMutex;
    // Counts the times the back surface's pictures were lost (made anew, restored).
    std::atomic<uint64_t> _picturesGeneration{0};
    void picturesLost() { ++_picturesGeneration; }
    bool _directDraw = false;
    std::map<int32_t, std::unique_ptr<Surface>> _surfaces;
    bool _colorKeyBlt = false;
    std::unique_ptr<platform::gfx::CDC> _osdDC;
    // Where the on-screen display may hold more than its key: what was drawn on it since it was last
    // cleared there. The present copies the pictures elsewhere without reading the display.
    QRegion _osdInk;
    void inkEverywhere() { _osdInk = QRegion(0, 0, _size.cx, _size.cy); }
    // The kept picture's size and where it was drawn; its planes while its owner holds them.
    CSize _keptSize;
    CRect _keptDestRect;
    std::shared_ptr<const void> _keptOwner;
    const uint8_t* _keptPlanes[3] = {nullptr, nullptr, nullptr};
    int32_t _keptStrides[3] = {0, 0, 0};
};
