/*
 * Shows a busy board whose image advances a frame every kFrameInterval while it is up. The
 * window's own messages start and stop the animator thread: WM_INITDIALOG starts it, WM_DESTROY or
 * the destructor ends it. The thread and its callers meet in _paused, _stop and _frame, changed
 * under _mutex and signalled through _wake. The image is not drawn on the animator thread: it asks
 * for a repaint on the window's thread, where paint() reads the current frame.
 */
#include "zirovezo/LoadingSignBoard.h"

#include <algorithm>
#include <chrono>

#include "platform/gfx/MeasureString.h"
#include "platform/ui/Window.h"

using platform::gfx::CRect;

LoadingSignBoard::LoadingSignBoard(const ThemeMaps& themeMaps, const platform::gfx::ImageList& images)
    : SignBoard(themeMaps), _images(images) {}

LoadingSignBoard::~LoadingSignBoard() {
    // The thread uses this object and its window, so it has to be joined before either goes away.
    stopAnimator();
    destroyWindow();
}

platform::ui::LRESULT LoadingSignBoard::windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                                   platform::ui::LPARAM lParam) {
    // Assigning to a std::thread that is still joinable ends the process, hence the check.
    if (message == platform::ui::WM_INITDIALOG && !_animator.joinable()) {
        _animator = std::thread([this] { animate(); });
    } else if (message == platform::ui::WM_DESTROY) {
        stopAnimator();
    }
    return SignBoard::windowProc(message, wParam, lParam);
}

void LoadingSignBoard::stopAnimator() {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    // A second call finds nothing to join, as when the destructor follows WM_DESTROY.
    if (_animator.joinable()) _animator.join();
}

void LoadingSignBoard::setPaused(bool paused) {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _paused = paused;
        if (paused) _frame = 0;
    }
    _wake.notify_all();
}

void LoadingSignBoard::animate() {
    const platform::ui::HWND window = getSafeHwnd();
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stop) {
        if (_paused) {
            _wake.wait(lock, [this] { return _stop || !_paused; });
            continue;
        }
        // The lock is let go during the repaint request, so setPaused() and stopAnimator() need
        // not wait for the window's thread.
        lock.unlock();
        platform::ui::runOnOwnerThread(window, [this] {
            if (isWindowVisible()) invalidate(false);
        });
        lock.lock();
        // A pause that came in while the lock was free has reset the frame, so it must not advance
        // here. The lower bound of 1 avoids a division by zero with an empty image list.
        if (!_paused) _frame = (_frame + 1) % std::max(1, _images.getImageCount());
        _wake.wait_for(lock, std::chrono::milliseconds(kFrameInterval), [this] { return _stop; });
    }
}

void LoadingSignBoard::showBoard(const std::wstring* text) {
    setPaused(true);
    if (text) {
        _text = *text;
        fitWindow();
    }
    setPaused(false);
    show(nullptr, 0);
}

void LoadingSignBoard::hide() {
    SignBoard::hide();
    setPaused(true);
}

void LoadingSignBoard::fitWindow() {
    const platform::gfx::CSize image = _images.getImageSize();
    int32_t width = 3 * image.cx;
    int32_t height = 2 * image.cy;
    if (!_text.empty()) {
        const platform::gfx::SizeF size = platform::gfx::measureString(_text, textFont());
        // With a 64 by 64 image and a text of 200 by 30, the board is max(192, 240) = 240 wide and
        // 96 + 30 + 20 = 146 high; without text it is 192 by 128.
        width = std::max(width, int32_t(size.width) + 40);
        height = image.cy * 3 / 2 + int32_t(size.height) + 20;
    }
    resizeCentred(width, height);
    shape();
}

CRect LoadingSignBoard::imageRect() const {
    const CRect client = getClientRect();
    const platform::gfx::CSize image = _images.getImageSize();
    const int32_t x = (client.width() - image.cx) / 2;
    // Without text the image is centred; with text only a quarter of the spare height lies above
    // it, (146 - 64) / 4 = 20 in a board 146 high, which leaves room for the text at the bottom.
    const int32_t y = (client.height() - image.cy) / (_text.empty() ? 2 : 4);
    return CRect(x, y, x + image.cx, y + image.cy);
}

void LoadingSignBoard::paint(platform::gfx::CDC& dc) {
    paintBoard(dc);
    const CRect at = imageRect();
    _images.draw(dc, _frame, platform::gfx::CPoint(at.left, at.top));
    const CRect client = getClientRect();
    dc.drawString(_text, textFont(), _themeMaps.getColor(2), 8, 8, float(client.width() - 16),
                  float(client.height() - 16), platform::gfx::StringAlignmentCenter, platform::gfx::StringAlignmentFar);
}
