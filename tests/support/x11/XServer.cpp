/*
 * Runs a private Xvfb, and openbox when asked, as child processes that live as long as the XServer
 * object. start() spawns the server, learns its display number through a pipe and only then builds
 * the object, which from that point owns the process. startOpenbox() connects as an ordinary
 * client and watches the root window until a manager has marked it. The destructor ends both
 * children through stop(), also when start() gives up after the object exists.
 */
#include "support/x11/XServer.h"

#include <X11/Xlib.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
// Reads the display number Xvfb writes on its -displayfd descriptor once it accepts clients.
bool readDisplayNumber(int fd, pid_t pid, std::string& number, std::string& reason) {
    char buffer[32];
    // The number may arrive in pieces, so bytes are gathered up to the newline: "9" and then "9\n"
    // give display 99, where stopping at the first read would give 9.
    while (number.empty() || number.back() != '\n') {
        pollfd entry{fd, POLLIN, 0};
        // The limit holds for each wait, not for the whole loop: it starts anew after every chunk.
        const int ready = ::poll(&entry, 1, 20000);
        if (ready == 0) {
            reason = "Xvfb gave no display number within 20 s";
            return false;
        }
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        // End of file means that the last write end is closed. That shows the end of Xvfb only
        // because start() closes its own copy before it calls this.
        if (n <= 0) {
            int status = 0;
            ::waitpid(pid, &status, WNOHANG);
            reason = "Xvfb ended before it had a display";
            return false;
        }
        number.append(buffer, static_cast<size_t>(n));
    }
    number.pop_back();
    return !number.empty();
}

// Starts a program with its output going nowhere; -1 with the reason when it cannot start.
pid_t spawnQuiet(const char* path, std::vector<std::string> arguments, char* const* environment,
                 posix_spawn_file_actions_t& actions, std::string& reason) {
    // File actions run in the order they were added, so a descriptor the caller has set up with
    // dup2 is in place before these opens.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // posix_spawn wants writable char pointers. They point into the by-value copy of the
    // arguments, which must stay unchanged until the spawn returns.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv.data(), environment);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (spawned != 0) {
        reason = std::string(path) + " could not start: " + std::strerror(spawned);
        return -1;
    }
    return pid;
}

// Ends a program of the fixture. Xvfb misses a SIGTERM that comes just before it goes to sleep, and would
// then end only at its next wake-up, minutes later: the signal is sent again each second it is still there,
// and SIGKILL ends the wait.
void stop(pid_t pid) {
    // A pidfd becomes readable when the process ends, which lets poll wait for the exit with a
    // time limit and without reaping the child.
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // Attempts 0 to 8 send SIGTERM and attempt 9 sends SIGKILL, each followed by at most a second
    // of waiting, so a process that ignores SIGTERM is killed after about nine seconds.
    for (int attempt = 0; attempt < 10; ++attempt) {
        ::kill(pid, attempt < 9 ? SIGTERM : SIGKILL);
        pollfd entry{exited, POLLIN, 0};
        int ready = 0;
        while ((ready = ::poll(&entry, 1, 1000)) < 0 && errno == EINTR) {
        }
        if (exited < 0 || ready != 0) {
            break;
        }
    }
    if (exited >= 0) {
        ::close(exited);
    }
    int status = 0;
    // Reaps the child so that no zombie stays behind; a signal that interrupts the wait only
    // restarts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Whether the root window names a window manager that has taken the screen over.
bool managed(Display* display) {
    // False creates the atom when nobody has used it yet, so the question can be asked before the
    // manager has started.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // XGetWindowProperty also reports Success for a property that does not exist, with a count of
    // 0, so the count has to be checked as well.
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data) == Success &&
                       count == 1;
    if (data) {
        XFree(data);
    }
    return found;
}
} // namespace

std::unique_ptr<XServer> XServer::start(std::string& reason, XWindowManager manager, int width, int height) {
    const char* path = "/usr/bin/Xvfb";
    if (::access(path, X_OK) != 0) {
        reason = "Xvfb is not installed (scripts/setup-deps.sh installs it)";
        return nullptr;
    }
    int fds[2];
    // Close-on-exec keeps both ends out of other spawned programs. The copy made on descriptor 3
    // does not carry the flag and so survives the exec.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        reason = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end reaches the server as descriptor 3; its output goes nowhere.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -noreset the server does not reset itself when its last client disconnects, as can
    // happen when startOpenbox() closes its connection.
    const pid_t pid = spawnQuiet(path,
                                 {path, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
                                  "+extension", "XTEST"},
                                 environ, actions, reason);
    // The parent's write end has to go before the read below, or the death of Xvfb would not show
    // as end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return nullptr;
    }
    std::string number;
    const bool ready = readDisplayNumber(fds[0], pid, number, reason);
    ::close(fds[0]);
    if (!ready) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return nullptr;
    }
    std::unique_ptr<XServer> server(new XServer(pid, ":" + number));
    if (manager == XWindowManager::Openbox && !server->startOpenbox(reason)) {
        return nullptr;
    }
    return server;
}

// waitpid with WNOHANG returns the pid once, when the manager has ended, and reaps it. The pid is
// then forgotten, so the destructor cannot signal a number the system may have given to another
// process.
bool XServer::managerRunning() {
    if (_managerPid > 0 && ::waitpid(_managerPid, nullptr, WNOHANG) == _managerPid) {
        _managerPid = -1;
    }
    return _managerPid > 0;
}

bool XServer::startOpenbox(std::string& reason) {
    const char* path = "/usr/bin/openbox";
    if (::access(path, X_OK) != 0) {
        reason = "openbox is not installed (scripts/setup-deps.sh installs it)";
        return false;
    }
    Display* display = XOpenDisplay(_display.c_str());
    if (!display) {
        reason = "no connection to " + _display;
        return false;
    }
    // Told when the manager marks the root window as managed.
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    // Waits until the server has taken the event selection, so that the property change cannot
    // slip by between the spawn and the first wait.
    XSync(display, False);
    std::vector<std::string> environment{"DISPLAY=" + _display};
    for (char** e = environ; *e; ++e) {
        // rfind from position 0 is a prefix test. It drops the inherited DISPLAY, so the entry
        // added above is the only one, but keeps names such as WAYLAND_DISPLAY.
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) {
            environment.emplace_back(*e);
        }
    }
    // Pointers are taken only after the last entry is in, because a growing vector moves its
    // strings.
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The system's configuration, not the user's: every run meets the same manager.
    _managerPid = spawnQuiet(path, {path, "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"}, envp.data(),
                             actions, reason);
    posix_spawn_file_actions_destroy(&actions);
    bool ready = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The property is asked for before each wait, so a manager that was quick is noticed without
    // any event. A failed spawn leaves the pid at -1 and skips the loop.
    while (_managerPid > 0 && !(ready = managed(display))) {
        if (::waitpid(_managerPid, nullptr, WNOHANG) == _managerPid) {
            _managerPid = -1;
            reason = "openbox ended before it managed the screen";
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            reason = "openbox did not manage the screen within 20 s";
            break;
        }
        // Xlib may already have read events into its own queue during the property request. The
        // socket would then stay silent, so poll is used only when that queue is empty.
        if (!XPending(display)) {
            pollfd entry{ConnectionNumber(display), POLLIN, 0};
            ::poll(&entry, 1, static_cast<int>(left.count()));
        }
        // Events serve only as a wake-up; they are emptied unread and the next pass asks for the
        // property again.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    XCloseDisplay(display);
    return ready;
}

// The manager goes first, while the display it is connected to still exists.
XServer::~XServer() {
    if (_managerPid > 0) {
        stop(_managerPid);
    }
    stop(_pid);
}
