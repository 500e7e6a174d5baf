#pragma once

#include <QImage>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

// What manages the top-level windows of the server: nothing (bare Xvfb), or openbox, a reparenting window
// manager without a compositor, as a plain desktop has it.
enum class XWindowManager { None, Openbox };

// A private X server (Xvfb) on a display number of its own choosing, for journeys with real input.
class XServer {
public:
    // Starts Xvfb with one 24-bit screen of the size and, when asked, the window manager, which manages the
    // screen before this returns; null with the reason when either cannot start.
    static std::unique_ptr<XServer> start(std::string& reason, XWindowManager manager = XWindowManager::None,
                                          int width = 1280, int height = 1024);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& display() const { return _display; }
    // Whether the window manager started with the server still runs (false without one).
    bool managerRunning();

private:
    XServer(pid_t pid, std::string display) : _pid(pid), _display(std::move(display)) {}
    bool startOpenbox(std::string& reason);
    pid_t _pid;
    pid_t _managerPid = -1;
    std::string _display;
};

// Starts the server for one test (with the window manager, when given), or skips the test with the reason.
#define X11_JOURNEY_SERVER_MANAGED(variable, manager)                                             \
    std::string variable##Reason;                                                                 \
    std::unique_ptr<XServer> variable = XServer::start(variable##Reason, manager);                \
    if (!variable) {                                                                              \
        GTEST_SKIP() << "No X server for this journey (" << variable##Reason << ")";              \
    }
#define X11_JOURNEY_SERVER(variable) X11_JOURNEY_SERVER_MANAGED(variable, XWindowManager::None)
