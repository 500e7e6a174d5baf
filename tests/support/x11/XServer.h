#pragma once

#include <QImage>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

// A private X server (Xvfb) on a display number of its own choosing, for journeys with real input.
class XServer {
public:
    // Starts Xvfb with one 24-bit screen of the size; null with the reason when it cannot start.
    static std::unique_ptr<XServer> start(std::string& reason, int width = 1280, int height = 1024);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& display() const { return _display; }

private:
    XServer(pid_t pid, std::string display) : _pid(pid), _display(std::move(display)) {}
    pid_t _pid;
    std::string _display;
};

// Starts the server for one test, or skips the test with the reason.
#define X11_JOURNEY_SERVER(variable)                                                              \
    std::string variable##Reason;                                                                 \
    std::unique_ptr<XServer> variable = XServer::start(variable##Reason);                         \
    if (!variable) {                                                                              \
        GTEST_SKIP() << "No X server for this journey (" << variable##Reason << ")";              \
    }
