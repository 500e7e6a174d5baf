#include "support/x11/XServer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
// Reads the display number Xvfb writes on its -displayfd descriptor once it accepts clients.
bool readDisplayNumber(int fd, pid_t pid, std::string& number, std::string& reason) {
    char buffer[32];
    while (number.empty() || number.back() != '\n') {
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, 20000);
        if (ready == 0) {
            reason = "Xvfb gave no display number within 20 s";
            return false;
        }
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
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
} // namespace

std::unique_ptr<XServer> XServer::start(std::string& reason, int width, int height) {
    const char* path = "/usr/bin/Xvfb";
    if (::access(path, X_OK) != 0) {
        reason = "Xvfb is not installed (scripts/setup-deps.sh installs it)";
        return nullptr;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        reason = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end reaches the server as descriptor 3; its output goes nowhere.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> arguments{path, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
                                       "-noreset", "+extension", "XTEST"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        reason = std::string("Xvfb could not start: ") + std::strerror(spawned);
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
    return std::unique_ptr<XServer>(new XServer(pid, ":" + number));
}

XServer::~XServer() {
    ::kill(_pid, SIGTERM);
    int status = 0;
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
}
