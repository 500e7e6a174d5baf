#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/ui/Messages.h"

class QObject;

namespace platform::ui {

class WindowReceiver;
struct SendInbox;

bool postMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
bool postOwnedMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, void (*release)(LPARAM));
LRESULT sendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT sendOwnedMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, void (*release)(LPARAM));

// A target of window messages, owned by the thread that created it (its user-interface thread).
// Posted messages reach windowProc in order, from that thread's event loop; a message sent from another
// thread blocks the sender until the owner has handled it. The owner serves pending sends whenever it
// pumps messages or joins a thread.
class Window {
public:
    Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Releases every send still waiting for this window (the senders get 0) and drops its posted messages.
    virtual ~Window();

    HWND handle() const { return _handle; }

    // The message procedure; the default answers 0.
    virtual LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam);

    // WM_TIMER with wParam = id every interval; setting an id again restarts it. Callable from any thread.
    void setTimer(uint32_t id, uint32_t milliseconds);
    void killTimer(uint32_t id);

    bool isOwnerThread() const;

    // The window of a handle, for the owner thread only; null when the handle names no window.
    static Window* fromHandle(HWND handle);

protected:
    // The Qt object that lives in the owner thread and receives this window's events.
    QObject* receiver() const;

private:
    friend class WindowReceiver;
    friend bool postOwnedMessage(HWND, uint32_t, WPARAM, LPARAM, void (*)(LPARAM));
    friend LRESULT sendOwnedMessage(HWND, uint32_t, WPARAM, LPARAM, void (*)(LPARAM));
    friend bool runOnOwnerThread(HWND, std::function<void()>);
    void timerFired(int qtTimerId);
    void applyTimer(uint32_t id, uint32_t milliseconds, bool start);

    HWND _handle;
    std::shared_ptr<SendInbox> _inbox;
    WindowReceiver* _receiver;
    std::map<uint32_t, int> _timers; // our id -> Qt timer id; owner thread only
};

// Queues the message at the end of the window's queue; false when the handle names no window.
bool postMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// Posts a message whose lParam the window's procedure takes over; a message that is never handled (its
// window destroyed first) is freed with release. Nothing is released when the post fails.
bool postOwnedMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, void (*release)(LPARAM));
// Calls the window's procedure on its owner thread and answers its result; 0 when the handle names no
// window or the window goes away before it handled the message.
LRESULT sendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// Sends a message whose lParam the window's procedure takes over; when the procedure never gets it (no
// such window, or the window destroyed before it handled the message) it is freed with release.
LRESULT sendOwnedMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, void (*release)(LPARAM));
bool isWindow(HWND window);
// Runs the task on the window's owner thread, after the messages posted to it before; callable from any
// thread. False when the handle names no window. The task runs only while the window still exists.
bool runOnOwnerThread(HWND window, std::function<void()> task);

// Handles what is pending for the calling thread: sent messages first, then posted messages and timers.
void pumpMessages();
// Ends the calling thread's event loop with the code, once the messages queued before it are handled.
void postQuitMessage(int code);
// Handles only the messages sent to the calling thread's windows.
void serveSentMessages();

template <class T>
std::unique_ptr<T> takeCell(LPARAM lParam);

// An object posted in a heap cell (a heap pointer to a heap object). The receiver takes the object back
// with takeCell, which frees the cell. A post that fails frees both at once, and so does the destruction
// of the window before it handled the message.
template <class T>
bool postCell(HWND window, uint32_t message, WPARAM wParam, std::unique_ptr<T> object) {
    auto cell = std::make_unique<T*>(object.get());
    if (!postOwnedMessage(window, message, wParam, reinterpret_cast<LPARAM>(cell.get()),
                          [](LPARAM lParam) { takeCell<T>(lParam); })) {
        return false;
    }
    object.release();
    cell.release();
    return true;
}

// Sends an object in a heap cell, as postCell posts it; cell and object are freed when the window's
// procedure never gets them.
template <class T>
LRESULT sendCell(HWND window, uint32_t message, WPARAM wParam, std::unique_ptr<T> object) {
    auto cell = std::make_unique<T*>(object.release());
    return sendOwnedMessage(window, message, wParam, reinterpret_cast<LPARAM>(cell.release()),
                            [](LPARAM lParam) { takeCell<T>(lParam); });
}

template <class T>
std::unique_ptr<T> takeCell(LPARAM lParam) {
    std::unique_ptr<T*> cell(reinterpret_cast<T**>(lParam));
    std::unique_ptr<T> object(cell ? *cell : nullptr);
    return object;
}

} // namespace platform::ui
