#pragma once

#include <QRegion>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basekit/thread/Mutex.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/PictureScaler.h"
#include "platform/gfx/Surface.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowPicture.h"

// GDI+'s string format as the on-screen items use it: alignment and line alignment (near, centre, far).
struct StringFormat {
    platform::gfx::StringAlignment alignment = platform::gfx::StringAlignmentNear;
    platform::gfx::StringAlignment lineAlignment = platform::gfx::StringAlignmentNear;
};

// The back-end through which the screen and its layers put pictures, backgrounds and on-screen items
// into the control's window. Colours are ARGB; rects are (x, y, width, height).
class DrawingContext {
public:
    using Rect = platform::gfx::Rect;
    using CRect = platform::gfx::CRect;
    using CSize = platform::gfx::CSize;
    using ARGB = platform::gfx::ARGB;
    using HWND = platform::ui::HWND;
    using RestoreCallback = void (*)(void* data, int32_t code);

    // The constant alpha of image operations; opaque selects the plain stretching path.
    enum AlphaBlending : uint8_t { AlphaTransparent = 0, AlphaOpaque = 255 };
    enum ImagePixelFormat : int32_t { ImagePixelFormatYV12 = 1, ImagePixelFormatYV16 = 2 };
    // The transparent key of the on-screen display.
    static constexpr ARGB kTransparentKey = 0xFF00FF;
    // The largest picture a context shows.
    static constexpr int32_t kMaxImageWidth = 2592;
    static constexpr int32_t kMaxImageHeight = 2048;

    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;
    virtual ~DrawingContext();

    virtual void initialize() = 0;
    virtual void cleanup() = 0;
    // A drawing context over the on-screen display; nothing (null) when none can be had. Release it with
    // releaseDC.
    virtual platform::gfx::CDC* getDC() = 0;
    // The same for drawing inside the extent only, which a back-end may note (see getDC).
    virtual platform::gfx::CDC* getDCFor(const QRegion& extent);
    virtual void releaseDC(platform::gfx::CDC* dc) = 0;
    virtual void resize(CSize size, HWND window) = 0;
    virtual void clear(const Rect& rect) = 0;
    void clear();
    // Presents a rect into the window.
    virtual void update(const Rect& rect) = 0;
    void update();
    // Draws the last picture again where it was drawn.
    virtual void redrawImage() = 0;
    virtual void windowMoved(const Rect&) {}
    // The Direct3D device of a back-end that has one; none here.
    virtual void* getD3DDevice() { return nullptr; }
    virtual void beginUpdate(const Rect&) {}
    virtual void fillRect(const Rect& rect, ARGB color) = 0;
    virtual void fillBackGroundImage(const Rect& rect, const platform::gfx::Bitmap* image, uint8_t alpha) = 0;
    // A 1-pixel border, a dashed outline and GDI+ text, each on the context of getDC.
    virtual void drawFrame(const Rect& rect, ARGB color);
    virtual void drawDashedRect(const Rect& rect, ARGB color);
    virtual void drawString(const Rect& rect, const std::wstring& text, ARGB color, const platform::gfx::Font* font,
                            const StringFormat* format);
    virtual void drawOutlinedText(const Rect& rect, const std::wstring& text, ARGB textColor, ARGB outlineColor,
                                  const platform::gfx::Font* font, const StringFormat& format) = 0;
    virtual void drawImage(const Rect& rect, const platform::gfx::Bitmap* image, const Rect& source, ARGB colorKey,
                           uint8_t alpha) = 0;
    virtual void drawImage(const Rect& rect, const platform::gfx::Bitmap* image, ARGB colorKey, uint8_t alpha);
    virtual void drawBitmap(const Rect& rect, const platform::gfx::Bitmap* bitmap, const Rect& source,
                            uint8_t alpha) = 0;
    virtual void drawBitmap(const Rect& rect, const platform::gfx::Bitmap* bitmap, uint8_t alpha);
    // How a picture's rows lie in its planes: the luma and chroma strides (0: rows back to back, chroma at
    // half the luma's), and the owner that keeps the planes unchanged while it is held (none: they are read
    // during the call only).
    struct PlaneRows {
        int32_t yStride = 0;
        int32_t chromaStride = 0;
        std::shared_ptr<const void> owner;
    };
    // A picture scaled ahead of drawImageData, outside the frame lock, straight into its place: the planes,
    // size and part it was scaled from, the rect it was scaled into and the back-end's count of its
    // pictures' losses then; and the caller's own scaler.
    struct ScaledPicture {
        const uint8_t* planes[3] = {nullptr, nullptr, nullptr};
        CSize size;
        CRect source;
        CRect dest;
        uint64_t generation = 0;
        bool ready = false;
        std::unique_ptr<platform::gfx::PictureScaler> scaler;
    };
    // Scales a picture for a drawImageData of the same planes into the rect, which no one else draws on
    // until then (a caller that draws on it first makes the picture not ready); a back-end that scales as
    // it draws leaves it not ready. Any thread, without the frame lock.
    virtual void scaleImageData(ScaledPicture& ahead, const Rect& rect, const uint8_t* y, const uint8_t* u,
                                const uint8_t* v, int32_t width, int32_t height, int32_t yStride,
                                int32_t chromaStride, int32_t format);
    // A kept picture is the one redrawImage draws again; a back-end may draw the others straight from their
    // planes without keeping them. A ready picture scaled ahead from the same planes for the same rect and
    // part is taken as it is. Planes with an owner stay unchanged while it is held, so a back-end may keep
    // them by holding it instead of copying them.
    virtual void drawImageData(const Rect& rect, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                               int32_t height, int32_t yStride, int32_t chromaStride, int32_t format,
                               bool keep = true, const ScaledPicture* ahead = nullptr,
                               const std::shared_ptr<const void>& owner = nullptr) = 0;
    // A hardware-decoded surface; these back-ends have none and draw nothing.
    virtual void drawHardwareFrame(const Rect&, uintptr_t, uintptr_t, uintptr_t) {}
    // The screen as an image file of the given format ("PNG") appended to the stream.
    virtual bool makeImageStream(std::vector<uint8_t>& stream, const char* format) = 0;
    virtual bool makeAlternateImageStream(std::vector<uint8_t>&, const char*) { return false; }

    // The frame lock: the screen holds it around every picture step, layout change and resize.
    Mutex& frameMutex() { return _mutex; }
    HWND getWindow() const { return _hwnd; }
    int32_t getPixelFormat() const { return _pixelFormat; }
    CSize getSize() const { return _size; }
    // 1: the on-screen display survives pictures; 2: every item is redrawn after each picture.
    int32_t getOsdMode() const { return _osdMode; }
    void setRestoreCallback(RestoreCallback callback, void* data) {
        _restoreCallback = callback;
        _restoreCallbackData = data;
    }
    CSize getImageSize() const { return _imageSize; }
    CRect getImageDestRect() const { return _imageDestRect; }
    // -1 at rest; 0 after a failed picture; 1 after the next good one, until the screen repaints.
    int32_t getOsdRepaintState() const { return _osdRepaintState.load(); }
    void setOsdRepaintState(int32_t state) { _osdRepaintState = state; }

    // Digital zoom (picture pixels) and the rubber band of a zoom drag (window pixels), written by the screen.
    bool isZoomed() const { return _zoomed; }
    void setZoomed(bool zoomed) { _zoomed = zoomed; }
    CRect getZoomRect() const { return _zoomRect; }
    void setZoomRect(const CRect& rect) { _zoomRect = rect; }
    bool isSelectionVisible() const { return _selectionVisible; }
    void setSelectionVisible(bool visible) { _selectionVisible = visible; }
    CRect getSelectionRect() const { return _selectionRect; }
    void setSelectionRect(const CRect& rect) { _selectionRect = rect; }

    // The picture the window shows.
    const platform::ui::WindowPicture& windowPicture() const { return _picture; }

protected:
    DrawingContext(HWND window, CSize size, int32_t pixelFormat, int32_t osdMode);

    // Adopts a window that exists; false otherwise.
    bool adoptWindow(HWND window);
    // A picture the image store cannot hold is refused, with a debug line.
    static bool fitsImageStore(int32_t width, int32_t height);

    // Outlined single-line text in the manner of both back-ends; aliased glyphs when asked. Answers the
    // rect of what it drew, inside rect (empty when nothing; all of rect for blended glyphs).
    static QRect drawOutlined(platform::gfx::CDC& dc, const Rect& rect, const std::wstring& text, ARGB textColor,
                             ARGB outlineColor, const platform::gfx::Font& font, const StringFormat& format);
    // The source rect of an image, its pixels of the colour key left out, at a constant alpha.
    static void drawKeyed(platform::gfx::CDC& dc, const Rect& rect, const platform::gfx::Bitmap& image,
                          const Rect& source, ARGB colorKey, uint8_t alpha);
    // The source rect of a bitmap over a black background, stretched or blended at a constant alpha.
    static void drawOpaque(platform::gfx::CDC& dc, const Rect& rect, const platform::gfx::Bitmap& bitmap,
                           const Rect& source, uint8_t alpha);
    static bool encode(const QImage& image, const char* format, std::vector<uint8_t>& stream);

    HWND _hwnd;
    Mutex _mutex;
    const int32_t _pixelFormat;
    CSize _size;
    platform::gfx::Font _font;
    const int32_t _osdMode;
    RestoreCallback _restoreCallback = nullptr;
    void* _restoreCallbackData = nullptr;
    CSize _imageSize;
    CRect _imageDestRect;
    std::atomic<int32_t> _osdRepaintState{-1};
    bool _zoomed = false;
    CRect _zoomRect;
    bool _selectionVisible = false;
    CRect _selectionRect;
    // In place of the display's primary surface.
    platform::ui::WindowPicture _picture;
};
