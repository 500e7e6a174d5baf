#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/gfx/ImageList.h"
#include "zirovezo/AbstractMessageWindow.h"

// The sign board with a turning animation above its text. Its animator thread only advances the frame and
// asks the window's thread to repaint the image.
class LoadingSignBoard : public SignBoard {
public:
    static constexpr uint32_t kFrameInterval = 150;

    // The image list is the caller's and outlives the board.
    LoadingSignBoard(const ThemeMaps& themeMaps, const platform::gfx::ImageList& images);
    ~LoadingSignBoard() override;

    // Shows the board from frame 0; a null text keeps the previous one. No hide timer.
    void showBoard(const std::wstring* text);
    void hide() override;
    int32_t getFrame() const { return _frame; }

    void paint(platform::gfx::CDC& dc) override;
    void fitWindow() override;
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

private:
    void animate();
    // Pausing also restarts at frame 0.
    void setPaused(bool paused);
    void stopAnimator();
    platform::gfx::CRect imageRect() const;

    const platform::gfx::ImageList& _images;
    std::atomic<int32_t> _frame{0};
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _paused = true;
    bool _stop = false;
    std::thread _animator;
};
