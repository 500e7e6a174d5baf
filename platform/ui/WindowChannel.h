#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "platform/ui/Messages.h"

namespace platform::ui {

// Posted to the channel's window when another program of the same user asks it to show itself.
constexpr uint32_t WM_CHANNEL_SHOW = WM_APP + 0x3F0;

// The per-user channel by which programs find a window by its class and reach it: a Unix-domain socket
// "<class>.sock" in $XDG_RUNTIME_DIR (else /tmp/dvr-<uid>), readable by its owner only. A peer of
// another user is refused. It carries "show yourself" and a message sent with its wParam and lParam,
// whose result goes back. A socket left behind by an instance that is gone does not block a new one.
class WindowChannel {
public:
    // Listens for the window; isOpen() tells whether the class was free.
    WindowChannel(const std::wstring& className, HWND window);
    WindowChannel(const WindowChannel&) = delete;
    WindowChannel& operator=(const WindowChannel&) = delete;
    // Stops listening and removes the socket; called on the window's thread.
    ~WindowChannel();

    bool isOpen() const { return _listener >= 0; }

    // The socket's path for a class.
    static std::string pathOf(const std::wstring& className);
    // Whether a window of the class listens.
    static bool exists(const std::wstring& className);
    // Asks the window of the class to show itself; false when there is none.
    static bool requestShow(const std::wstring& className);
    // Sends the message to the window of the class and answers its result; nothing when there is none.
    static std::optional<LRESULT> send(const std::wstring& className, uint32_t message, WPARAM wParam,
                                       LPARAM lParam);

private:
    void serve();
    void answer(int connection);

    std::string _path;
    HWND _window;
    int _listener = -1;
    int _wake[2] = {-1, -1};
    std::atomic<bool> _ended{false};
    std::thread _thread;
};

} // namespace platform::ui
