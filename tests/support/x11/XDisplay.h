#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

// A client of an X server that finds the programs' windows, gives them real pointer and key input
// through the XTest extension, and takes screenshots from the server.
class XDisplay {
public:
    // Connects to the display (":N"); connected() tells whether it worked and XTest is there.
    explicit XDisplay(const std::string& name);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    bool connected() const { return _display != nullptr; }

    // Waits for a shown top-level window whose title holds the text; its rectangle on the screen.
    std::optional<QRect> waitForWindow(const std::string& title,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits until no shown top-level window's title holds the text.
    bool waitForWindowGone(const std::string& title, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The same for a window of the title whose top-left corner is at the point (a menu opened there,
    // not another window of the same title).
    std::optional<QRect> waitForWindowAt(const std::string& title, QPoint topLeft,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The topmost shown top-level window whose title holds the text and whose client area passes the
    // check (any when none is given), now; its client area on the screen.
    std::optional<QRect> findWindow(const std::string& title,
                                    const std::function<bool(const QRect&)>& fits = nullptr);
    // The frame around the same window on the screen: the window manager's, title bar and borders
    // included, where one manages the window; the client area itself where none does.
    std::optional<QRect> findFrame(const std::string& title);
    // What the window manager lets the user do with the topmost shown window of the title
    // (_NET_WM_ALLOWED_ACTIONS: "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", ...).
    std::vector<std::string> allowedActions(const std::string& title);
    // The titles and the client areas on the screen of the shown top-level windows.
    std::vector<std::string> windowTitles();
    std::vector<QRect> windowRects();
    // The client area of the shown top-level window that key presses reach now: the one holding the input
    // focus, or the one under the pointer while the focus follows the pointer.
    std::optional<QRect> keyboardWindow();
    // Waits until key presses reach a shown top-level window other than the one at the rectangle (a box
    // the program shows over it); that window's client area.
    std::optional<QRect> waitForKeyboardAway(const QRect& from,
                                             std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits until the condition holds, checking it again at every change of the top-level windows and of
    // the input focus.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Pointer input, in screen coordinates; every call reaches the server before it returns.
    void move(QPoint point);
    void press(int button = 1);
    void release(int button = 1);
    void click(QPoint point, int button = 1);
    // Presses at one point, moves to the other in steps and releases there.
    void drag(QPoint from, QPoint to, int steps = 8);
    // Key input: a key by its X name ("Return", "Tab", "BackSpace"), or text typed key by key.
    void key(const std::string& keyName, const std::string& modifierName = "");
    void type(const std::string& text);

    // The screen's picture of the rectangle as the server holds it.
    QImage grab(const QRect& rect);
    // Re-takes the picture of the rectangle until the check holds it; the last picture either way.
    QImage grabUntil(const QRect& rect, const std::function<bool(const QImage&)>& check, bool& held,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    // Waits for the next event of the server (or the deadline); false at the deadline.
    bool nextEvent(std::chrono::steady_clock::time_point deadline);
    void sendKey(unsigned int keycode, bool shifted);
    void flush();

    _XDisplay* _display = nullptr;
};
