#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A built program started as a user starts it, on the X display, with Qt's xcb platform; killed at the end.
class XProgram {
public:
    struct Options {
        std::string display;
        std::vector<std::string> environment; // extra NAME=VALUE entries
        // A secret written into a pipe the program inherits as "/passwdfd:N" (added to the arguments).
        const std::string* password = nullptr;
        std::string passwordSwitch = "/passwdfd:";
    };
    XProgram(const std::string& path, std::vector<std::string> arguments, const Options& options);
    ~XProgram();
    XProgram(const XProgram&) = delete;
    XProgram& operator=(const XProgram&) = delete;

    // Waits for the end; the exit status, or -1 after a signal.
    int wait();
    // What the program wrote on standard error so far.
    std::string errors() const;

private:
    pid_t _pid = -1;
    std::string _errorPath;
};
