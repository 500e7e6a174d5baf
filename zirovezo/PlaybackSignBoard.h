#pragma once

#include "platform/gfx/ImageList.h"
#include "zirovezo/AbstractMessageWindow.h"

// The board of the playback speed: one image of its list per speed code, on the sign board's round plate.
class PlaybackSignBoard : public SignBoard {
public:
    // The image list is the caller's and outlives the board.
    PlaybackSignBoard(const ThemeMaps& themeMaps, const platform::gfx::ImageList& images);

    // The image index of a speed code (-64 ... -1, 1 ... 64 by powers of two); -1 for any other code.
    static int32_t imageOfSpeed(int32_t speed);
    // Shows the speed's image; an unknown speed shows nothing.
    void showBoard(int32_t speed, uint32_t autoHideDelay);
    int32_t getImageIndex() const { return _imageIndex; }

    void paint(platform::gfx::CDC& dc) override;
    void fitWindow() override;

private:
    const platform::gfx::ImageList& _images;
    int32_t _imageIndex = 0;
};
