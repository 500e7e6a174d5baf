#pragma once

#include <cstdint>

#include "uikit/PaintableWnd.h"

namespace platform::gfx {
class ImageList;
}

// One cell of the recorder status table: the picture of its state from an image list, over the theme's
// cell colour; disabled, it shows the "not present" picture.
class DvrStatusIndicator : public PaintableWnd {
public:
    static constexpr int32_t kOff = 1;
    static constexpr int32_t kNotPresent = 2;
    static constexpr int32_t kOn = 3;
    static constexpr int32_t kSize = 20;

    void create(int32_t x, int32_t y, CWnd* parent, const platform::gfx::ImageList* images);
    // Repaints only on a change.
    void setState(int32_t state);
    int32_t getState() const { return _state; }

    void paint(CDC* dc) override;
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    const platform::gfx::ImageList* _images = nullptr;
    CSize _imageSize;
    int32_t _state = 0;
};
