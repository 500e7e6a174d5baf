#pragma once

class QEventLoop;

namespace platform::ui {

// A nested message loop, as a window runs while it is shown modally: run() gets and dispatches messages
// until end() is called or the application quits.
class ModalLoop {
public:
    ModalLoop() = default;
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

    void run();
    // Makes run() return once the message in hand is handled; nothing when no loop runs.
    void end();
    bool isRunning() const { return _loop != nullptr; }

private:
    QEventLoop* _loop = nullptr;
};

} // namespace platform::ui
