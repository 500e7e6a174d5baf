/*
 * Shows the picture that belongs to a playback speed. showBoard() turns the speed into an image
 * index and passes the hide delay on to the base board; paint() draws that image centred on the
 * plate.
 */
#include "zirovezo/PlaybackSignBoard.h"

#include <array>

using platform::gfx::CRect;

PlaybackSignBoard::PlaybackSignBoard(const ThemeMaps& themeMaps, const platform::gfx::ImageList& images)
    : SignBoard(themeMaps), _images(images) {}

int32_t PlaybackSignBoard::imageOfSpeed(int32_t speed) {
    // The position in this table is the image index, so the image list must keep the same order:
    // -64 is 0, 1 is 7 and 64 is 13, while 0 or 3 is not found.
    static constexpr std::array<int32_t, 14> kSpeeds = {-64, -32, -16, -8, -4, -2, -1, 1, 2, 4, 8, 16, 32, 64};
    for (size_t i = 0; i < kSpeeds.size(); ++i) {
        if (kSpeeds[i] == speed) return static_cast<int32_t>(i);
    }
    return -1;
}

void PlaybackSignBoard::showBoard(int32_t speed, uint32_t autoHideDelay) {
    const int32_t image = imageOfSpeed(speed);
    if (image < 0) return;
    _imageIndex = image;
    const std::wstring empty;
    show(&empty, autoHideDelay);
}

void PlaybackSignBoard::fitWindow() {
    const platform::gfx::CSize image = _images.getImageSize();
    const CRect own = getWindowRect();
    // The top left corner stays put; a 64 by 64 image gives a window of 84 by 114.
    moveWindow(CRect(own.left, own.top, own.left + image.cx + 20, own.top + image.cy + 50), true);
    shape();
}

void PlaybackSignBoard::paint(platform::gfx::CDC& dc) {
    paintBoard(dc);
    const CRect client = getClientRect();
    const platform::gfx::CSize image = _images.getImageSize();
    _images.draw(dc, _imageIndex,
                 platform::gfx::CPoint((client.width() - image.cx) / 2, (client.height() - image.cy) / 2));
}
