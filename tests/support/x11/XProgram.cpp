/*
 * Runs a program on a chosen X display for as long as the object lives, with its standard error
 * kept in a file. The constructor prepares descriptors, environment and arguments, spawns the
 * program and then feeds it the password through a pipe. _pid is positive only while there is a
 * process to reap: a failed start and wait() both leave -1, so the destructor kills nothing that
 * has already ended and been waited for.
 */
#include "support/x11/XProgram.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
constexpr int kPasswordDescriptor = 5;

bool replaced(const std::string& entry, const std::vector<std::string>& extra) {
    for (const char* name : {"DISPLAY=", "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY="}) {
        if (entry.rfind(name, 0) == 0) {
            return true;
        }
    }
    for (const std::string& e : extra) {
        // Keeps the '=' so that "LANG=C" replaces "LANG=" but not "LANGUAGE=". An extra entry must
        // have one: without it the prefix is empty and matches everything.
        if (entry.rfind(e.substr(0, e.find('=') + 1), 0) == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

XProgram::XProgram(const std::string& path, std::vector<std::string> arguments, const Options& options) {
    static int counter = 0;
    _errorPath = "/tmp/x11-program-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int ends[2] = {-1, -1};
    // O_CLOEXEC keeps both ends out of the program, while the dup2 copy stays open there.
    if (options.password && ::pipe2(ends, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, ends[0], kPasswordDescriptor);
        arguments.push_back(options.passwordSwitch + std::to_string(kPasswordDescriptor));
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, _errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> environment{"DISPLAY=" + options.display, "QT_QPA_PLATFORM=xcb"};
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    for (char** e = environ; *e; ++e) {
        if (!replaced(*e, options.environment)) {
            environment.emplace_back(*e);
        }
    }
    // These pointers lead into environment, which must not change before the spawn.
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> all{path};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        _pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Closing the write end after the password lets the program read to the end of the pipe.
    if (ends[0] >= 0) {
        ::close(ends[0]);
        const ssize_t written = ::write(ends[1], options.password->data(), options.password->size());
        (void)written;
        ::close(ends[1]);
    }
}

XProgram::~XProgram() {
    std::remove(_errorPath.c_str());
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        wait();
    }
}

// Gives the exit status once; a second call, or a death by signal, gives -1.
int XProgram::wait() {
    if (_pid <= 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string XProgram::errors() const {
    std::string text;
    if (FILE* file = std::fopen(_errorPath.c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(file);
    }
    return text;
}
