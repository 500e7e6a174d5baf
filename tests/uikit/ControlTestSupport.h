#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "lnf/LnfAttributes.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Wnd.h"

namespace uikit_test {

using platform::ui::CWnd;
using platform::ui::HWND;
using platform::ui::LPARAM;
using platform::ui::LRESULT;
using platform::ui::WPARAM;

// What a parent was told by a child.
struct Notice {
    uint32_t message = 0;
    uint32_t id = 0;
    uint16_t code = 0;      // WM_COMMAND: high word of wParam
    int32_t notifyCode = 0; // WM_NOTIFY: the NMHDR's code
    HWND from = 0;
    WPARAM wParam = 0;
};

// A top-level window that records the commands and notifications of its children and the scroll requests
// sent to it; it can also hold a scroll state of its own that follows the requests.
class Parent : public CWnd {
public:
    explicit Parent(int32_t width = 400, int32_t height = 300);

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    std::vector<Notice> commands() const;
    std::vector<Notice> notifications() const;
    // The WM_NOTIFY notices of the code.
    int notificationCount(int32_t notifyCode) const;
    std::vector<Notice> scrolls() const;
    void clear() { _notices.clear(); }
    // Called for every notice as it arrives.
    std::function<void(const Notice&)> onNotice;
    // Keep the position of the scroll state given by setScrollInfo in step with the requests.
    bool followScrolls = false;

private:
    std::vector<Notice> _notices;
};

// Images and fonts that outlive the controls of a test (the theme's role).
class Theme {
public:
    // A picture of one colour, or two colours split at the middle row.
    const platform::gfx::Bitmap* image(int32_t width, int32_t height, QColor color);
    const platform::gfx::Bitmap* image(QImage picture);
    const platform::gfx::Font* font(const std::wstring& face, float points);

    // A themed scroll bar's images: a 15 x 40 track (0), arrows (1 to 8) and thumb (9) 15 x 15.
    void scrollBarImages(LnfAttributes& bar);

private:
    std::deque<platform::gfx::Bitmap> _images;
    std::deque<platform::gfx::Font> _fonts;
};

// The window as the screen shows it (children included), also saved as <name>.png under the build folder.
QImage render(CWnd& window, const std::string& name);
// Lets posted messages and timers run for about the given time.
void pump(int milliseconds = 0);
// True when the pixel is within a small distance of the colour.
bool near(QColor actual, QColor expected, int tolerance = 8);
// The number of pixels of a colour within a rectangle of the picture.
int countColor(const QImage& image, const QRect& area, QColor color, int tolerance = 24);
// The mouse as the desktop moves it: through the window of the control, at a point of the control's client
// area (outside it too), so that hover, leave, implicit grabs and double clicks happen as on a screen.
void mouseMove(CWnd& window, QPoint point);
void mousePress(CWnd& window, QPoint point, Qt::MouseButton button = Qt::LeftButton);
void mouseRelease(CWnd& window, QPoint point, Qt::MouseButton button = Qt::LeftButton);
void mouseClick(CWnd& window, QPoint point, Qt::MouseButton button = Qt::LeftButton);
void mouseDoubleClick(CWnd& window, QPoint point);
// Registers the control classes once.
void registerClasses();

} // namespace uikit_test
