#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QImage>

#include "platform/ui/ModalLoop.h"
#include "platform/ui/Wnd.h"

class QEvent;

// The edition's start picture, "splash.png" of its theme folder: centred on the screen above every window
// for the display time, or until the first key or mouse-button press anywhere in the program. At most one
// is shown at a time.
class CSplashWindow : public platform::ui::CWnd {
public:
    static constexpr uint32_t kTimerId = 1;
    static constexpr uint32_t kDisplayTime = 3000;
    // What shows through the picture's transparent pixels.
    static constexpr QRgb kBackground = 0xFFFF00FF;

    // Shows the splash of the theme folder; null when one is shown already, the folder is empty, the picture
    // is missing or unreadable, or the window cannot be made. The splash lasts until it is closed or the
    // object goes.
    static std::unique_ptr<CSplashWindow> show(const std::string& lnfFolder);
    // The splash on screen; null when none is.
    static CSplashWindow* current();
    // Closes the splash on a key or button press (WM_KEYDOWN, WM_SYSKEYDOWN, the button-down messages and
    // their non-client forms) and answers true: the press goes no further. Anything else: false.
    static bool preTranslate(uint32_t message);
    // The same for a Qt event; the message of the press it is.
    static bool preTranslate(const QEvent& event);

    ~CSplashWindow() override;

    // Takes it off the screen and repaints the main window.
    void hide();
    bool isClosed() const { return _closed; }
    // Serves the program's messages until it is closed.
    void waitUntilClosed();
    // The picture as it is shown: the splash over its background colour.
    const QImage& shownPicture() const { return _shown; }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

private:
    explicit CSplashWindow(const QImage& picture);
    bool create();

    QImage _shown;
    bool _closed = false;
    platform::ui::ModalLoop _loop;
};
