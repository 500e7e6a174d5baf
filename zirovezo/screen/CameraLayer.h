#pragma once

#include <memory>
#include <string>

#include "basekit/DateTime.h"
#include "basekit/thread/Mutex.h"
#include "platform/gfx/ImageList.h"
#include "zirovezo/screen/AnimatedIconOSD.h"
#include "zirovezo/screen/IconOSD.h"
#include "zirovezo/screen/Layer.h"
#include "zirovezo/screen/DrawingContext.h"
#include "zirovezo/screen/TextOSD.h"
#include "zirovezo/screen/ThemeMaps.h"

// One tile of the screen: what it shows (video status, connection, covert level, title, time, icons,
// marking), its background, on-screen items and borders, and the pictures drawn into it, fitted to
// their aspect.
class CameraLayer : public Layer {
public:
    // Theme colours 0 to 6 and font 7 of the maps a layer gets.
    enum ThemeKey : int32_t {
        BackgroundColor = 0,
        CovertedBackgroundColor = 1,
        VideoLossBackgroundColor = 2,
        TextColor = 3,
        BorderColor = 4,
        MarkedBorderColor = 5,
        DraggingBorderColor = 6,
        OsdFont = 7,
    };
    enum VideoStatus : int32_t { VideoSpare = 0, VideoInactive = 1, VideoActive = 2, VideoLoss = 3 };
    enum ConnectionState : int32_t { NotConnected = 0, Connecting = 2, Receiving = 3 };
    // Bits of the on-screen visibility and of the dirty set.
    static constexpr uint32_t kTitleBit = 0x01;
    static constexpr uint32_t kPtzBit = 0x02;
    static constexpr uint32_t kDateTimeBit = 0x04;
    static constexpr uint32_t kNetworkBit = 0x10;
    static constexpr uint32_t kBorderBit = 0x40;
    static constexpr uint32_t kWhollyDirty = 0xFFFF;

    CameraLayer(Container* container, const ThemeMaps& maps, int32_t index, int32_t videoStatus);
    ~CameraLayer() override;

    void setNext(CameraLayer* next) { _next = next; }
    CameraLayer* getNext() const { return _next; }
    int32_t getIndex() const { return _index; }
    Mutex& mutex() { return _mutex; }

    void setVideoStatus(int32_t status);
    int32_t getVideoStatus() const;
    void setConnectionState(int32_t state);
    int32_t getConnectionState() const;
    void setCovertLevel(int32_t level);
    int32_t getCovertLevel() const;
    void setPtzMark(int32_t on);
    int32_t getPtzMark() const;
    void setVoiceMark(int32_t on);
    int32_t getVoiceMark() const;
    void setVisible(bool visible);
    void setRect(const platform::gfx::Rect& rect);
    void setTitle(const std::wstring& title);
    std::wstring getTitle() const;
    void setDateTime(const DateTime& value);
    DateTime getDateTime() const;
    void setPtzIcon(const platform::gfx::Bitmap* image, platform::gfx::ARGB colorKey);
    void setStatusFrames(const platform::gfx::ImageList* frames);
    void setNoSignalImage(const platform::gfx::Bitmap* image);
    void setDateTimeFont(const platform::gfx::Font* font);
    void setDateTimeAlignment(int32_t vertical, int32_t horizontal);
    void setTitleFont(const platform::gfx::Font* font);
    void setOsdVisibility(uint32_t flags);
    void mark(bool on);
    bool isMarked() const;
    void dragMark(bool on);
    bool isDragMarked() const;
    void swap(CameraLayer& other);
    // Forgets that a picture was drawn, so that the background is drawn again.
    void forgetPicture();
    void markDirty(uint32_t bits);
    uint32_t getDirty() const;

    void paint(DrawingContext& context) override;
    void draw() override;
    void clear() override;
    // Scales a picture for the next drawPicture of the same planes ahead of it, outside the frame lock;
    // drawPicture takes it while the tile and the part shown stay the same.
    void scalePicture(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
                      int32_t aspectWidth, int32_t aspectHeight, int32_t format,
                      const DrawingContext::PlaneRows& rows = {});
    void drawPicture(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
                     int32_t aspectWidth, int32_t aspectHeight, int32_t format,
                     const DrawingContext::PlaneRows& rows = {});
    void drawHardwareFrame(uintptr_t a, uintptr_t b, uintptr_t c, int32_t aspectWidth, int32_t aspectHeight);

    platform::gfx::Rect getPictureRect() const;
    uint16_t getPictureWidth() const;
    uint16_t getPictureHeight() const;
    // The on-screen items, for inspection.
    const TextOSD& titleText() const { return *_titleText; }
    const TextOSD& dateText() const { return *_dateText; }
    const IconOSD& ptzIcon() const { return *_ptzIcon; }
    const AnimatedIconOSD& networkIcon() const { return *_networkIcon; }

private:
    void applyVisibility();
    void fitPictureRect(int32_t width, int32_t height);
    void fitOsdRects();
    // The title's text: the tile number while nothing of the camera may show, else the title.
    void chooseTitleText();
    // The checks and drawing steps shared by pictures and hardware frames; false when nothing is drawn.
    bool showsPictures() const;
    bool beginPicture(int32_t aspectWidth, int32_t aspectHeight);
    void drawLocked(DrawingContext& context);
    DrawingContext& context() const;

    ThemeMaps _themeMaps;
    mutable Mutex _mutex;
    int32_t _index;
    int32_t _videoStatus;
    int32_t _connectionState = NotConnected;
    int32_t _covertLevel = 0;
    int32_t _pictureDrawn = 0;
    int32_t _ptzMark = 0;
    int32_t _voiceMark = 0;
    std::wstring _title;
    DateTime _dateTime;
    uint32_t _osdVisibility = 0xFFFF;
    std::unique_ptr<TextOSD> _titleText;
    int32_t _titleHeight = 12;
    std::unique_ptr<TextOSD> _dateText;
    std::unique_ptr<IconOSD> _ptzIcon;
    std::unique_ptr<AnimatedIconOSD> _networkIcon;
    const platform::gfx::Bitmap* _noSignalImage = nullptr;
    bool _marked = false;
    bool _dragMarked = false;
    CameraLayer* _next = nullptr;
    uint32_t _dirty = kWhollyDirty;
    platform::gfx::Rect _pictureRect;
    uint16_t _pictureWidth = 0;
    uint16_t _pictureHeight = 0;
    // The picture scaled ahead into the rect.
    DrawingContext::ScaledPicture _ahead;
};
