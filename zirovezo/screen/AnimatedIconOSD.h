#pragma once

#include "basekit/thread/Mutex.h"
#include "platform/gfx/ImageList.h"
#include "zirovezo/screen/OSD.h"

// An icon that shows the frames of an image strip in turn, advanced by the process-wide icon animator
// while it is shown. It is in the animator's set from construction to destruction.
class AnimatedIconOSD : public OSD {
public:
    AnimatedIconOSD();
    ~AnimatedIconOSD() override;

    // Takes the rect's size from the images'.
    void setImageList(const platform::gfx::ImageList* images);
    bool hasImages() const;
    int32_t getFrameIndex() const;
    void setRect(const platform::gfx::Rect& rect) override;
    // Shows the icon from its first frame and wakes the animator.
    void show();
    void setVisible(bool visible) override;
    // The current frame at the rect, presented; a hidden icon or one without images clears its rect.
    void draw(DrawingContext& context) override;
    // The animator's step: a shown icon with images draws its frame and moves to the next. False when
    // there was nothing to show.
    bool animate(DrawingContext& context);

private:
    mutable Mutex _mutex;
    const platform::gfx::ImageList* _images = nullptr;
    int32_t _imageWidth = 0;
    int32_t _imageHeight = 0;
    int32_t _imageCount = 0;
    int32_t _frameIndex = 0;
};
