#pragma once

#include <array>
#include <memory>
#include <string>

#include "basekit/DateTime.h"
#include "basekit/thread/Mutex.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Messages.h"
#include "zirovezo/screen/CameraLayer.h"
#include "zirovezo/screen/Container.h"
#include "zirovezo/screen/DrawingContext.h"
#include "zirovezo/screen/ThemeMaps.h"

// The control's video wall: 98 camera layers in a ring, laid out as a square grid of 1 to 64 tiles, one
// page of it shown, the marked and drag-marked tiles, and the digital zoom of the marked tile with the
// rubber band that selects it.
class Screen : public Container {
public:
    static constexpr int32_t kLayerCount = 98;
    // Keys of the theme maps the screen reads.
    enum ThemeKey : int32_t {
        PtzIconColorKey = 7,
        OsdFont = 8,
        PtzIconImage = 9,
        StatusFrames = 11,
        NoSignalImage = 12,
    };
    // Bits of resetAll and resetCamera.
    enum ResetFlag : uint32_t {
        ResetVideoStatus = 0x01,
        ResetConnectionState = 0x02,
        ResetCovertLevel = 0x04,
        ResetPictureDrawn = 0x08,
        ResetPtzMark = 0x10,
        ResetVoiceMark = 0x20,
        ResetTitle = 0x40,
        ResetDateTime = 0x80,
    };
    // The colour of a rubber band too small for a zoom.
    static constexpr platform::gfx::ARGB kSmallSelectionColor = 0xFFA9A9A9u;

    // Throws what the drawing context's initialize throws.
    Screen(platform::gfx::CSize size, platform::ui::HWND window, const ThemeMaps& themeMaps, int32_t cameraCount,
           int32_t markedIndex, int32_t layout, int32_t contextKind);
    ~Screen() override;

    DrawingContext* getDrawingContext() override { return _context.get(); }
    void repaint(const platform::gfx::Rect& rect) override;
    void repaint() override;
    void repaintAll();

    Mutex& mutex() { return _mutex; }
    CameraLayer* getLayer(int32_t index) const;
    int32_t getCameraCount() const { return _cameraCount; }
    int32_t getMarkedIndex() const { return _markedIndex; }
    int32_t getLayout() const { return _layout; }
    bool isZoomed() const { return _zoomed; }
    // The tiles per side of a layout code (codes above 7 lay out as 4 x 4).
    static int32_t tilesPerSide(int32_t layout);

    void setCameraCount(int32_t count);
    void setMarkedCamera(int32_t index);
    void setLayout(int32_t layout);
    void setDragMark(int32_t index);
    void clearDragMarks();
    void setDraggingBorder(bool on) { _draggingBorder = on; }
    int32_t hitTest(platform::gfx::CPoint point) const;
    std::wstring getTitle(int32_t index) const;

    void setVideoStatus(int32_t status, int32_t index);
    void setConnectionState(int32_t state, int32_t index);
    void setCovertLevel(int32_t level, int32_t index);
    void setPtzMark(int32_t index, bool on);
    void setTitle(const std::wstring& text, int32_t index);
    void setDateTime(int32_t index, const DateTime& value);
    // Scales a picture onto its tile ahead of a drawYV12 or drawYV16 of the same planes (format: the drawing
    // context's image pixel format); called without the screen's lock, pictures of many tiles scale at once.
    void scalePicture(int32_t index, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                      int32_t height, int32_t aspectWidth, int32_t aspectHeight, int32_t format,
                      const DrawingContext::PlaneRows& rows = {});
    void drawYV12(int32_t index, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
                  int32_t aspectWidth, int32_t aspectHeight, const DrawingContext::PlaneRows& rows = {});
    void drawYV16(int32_t index, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
                  int32_t aspectWidth, int32_t aspectHeight, const DrawingContext::PlaneRows& rows = {});
    void drawHardwareFrame(int32_t index, uintptr_t a, uintptr_t b, uintptr_t c, int32_t aspectWidth,
                           int32_t aspectHeight);
    void resetAll(uint32_t flags);
    void resetCamera(int32_t index, uint32_t flags);
    void resize(platform::gfx::CSize size, platform::ui::HWND window);
    void swapCameras(int32_t a, int32_t b);
    void setDateTimeOsd(const platform::gfx::Font* font, int32_t horizontal, int32_t vertical);

    void mouseDown(int32_t x, int32_t y);
    void mouseMove(int32_t x, int32_t y);
    void mouseUp(int32_t x, int32_t y);
    void mouseWheel(int32_t delta, int32_t x, int32_t y);
    void resetZoom();

private:
    using Rect = platform::gfx::Rect;
    using CRect = platform::gfx::CRect;
    using CPoint = platform::gfx::CPoint;

    void layOut(int32_t layout);
    void showPageOf(int32_t index);
    void resetLayer(CameraLayer& layer, uint32_t flags);
    void drawPicture(int32_t index, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                     int32_t height, int32_t aspectWidth, int32_t aspectHeight, int32_t format,
                     const DrawingContext::PlaneRows& rows);
    void presentFrames();
    void presentTile(int32_t index);

    // Zoom helpers: the marked layer's picture rect and picture size.
    Rect pictureRect() const;
    platform::gfx::CSize pictureSize() const;
    bool largeEnough(const CRect& rect) const;
    // The selection between the drag's corners, in picture pixels.
    CRect selectionInPicture(const CRect& selection) const;
    CPoint constrain(CPoint end) const;
    void pan(int32_t dx, int32_t dy);
    void zoomStep(int32_t d);
    void showZoom();

    int32_t _contextKind;
    CRect _rect;
    ThemeMaps _themeMaps;
    std::unique_ptr<DrawingContext> _context;
    std::array<std::unique_ptr<CameraLayer>, kLayerCount> _layers;
    int32_t _cameraCount;
    int32_t _markedIndex;
    int32_t _layout;
    bool _draggingBorder = false;
    bool _zoomed = false;
    CPoint _panPoint{-1, -1};
    CPoint _dragStart;
    CPoint _dragEnd;
    bool _dragging = false;
    bool _buttonDown = false;
    Mutex _mutex;
};
