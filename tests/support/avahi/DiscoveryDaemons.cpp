#include "support/avahi/DiscoveryDaemons.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <string>
#include <unistd.h>

#include "support/FileText.h"

namespace {
constexpr int kStartSeconds = 20;

// A child of the calling thread (so in its network namespace) with its output on a pipe; with a private
// mount namespace, /run is a fresh tmpfs in it. -1 when it could not start.
int spawn(const std::vector<std::string>& arguments, bool privateRun, int& output) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return -1;
    }
    std::vector<char*> argv;
    for (const std::string& word : arguments) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::dup2(pipe[1], STDERR_FILENO);
        // The daemon's pid file and socket go to a /run of its own, so that a system daemon's stay as they are.
        if (privateRun) {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") != 0 || ::mkdir("/run/avahi-daemon", 0755) != 0) {
                ::_exit(126);
            }
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    if (child < 0) {
        ::close(pipe[0]);
        return -1;
    }
    output = pipe[0];
    return child;
}

// Reads the child's output until it holds the text; false when the output ended or the time ran out first.
bool awaitOutput(int output, const std::string& text, std::string& seen) {
    const int64_t deadline = static_cast<int64_t>(::time(nullptr)) + kStartSeconds;
    while (seen.find(text) == std::string::npos) {
        const int64_t left = deadline - static_cast<int64_t>(::time(nullptr));
        pollfd entry{output, POLLIN, 0};
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left * 1000)) <= 0) {
            return false;
        }
        char buffer[512];
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        seen.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

void stop(int& pid, int& output) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    if (output >= 0) {
        ::close(output);
        output = -1;
    }
}

// Runs the child until its output shows the text; the child's pid, or -1 with the output in `seen`. The
// output's pipe stays open (in `output`) for as long as the child runs: a child that writes after the text
// (a line written in parts, a later log line) would otherwise die of SIGPIPE.
int startUntil(const std::vector<std::string>& arguments, bool privateRun, const std::string& text,
               std::string& seen, int& output) {
    int pid = spawn(arguments, privateRun, output);
    if (pid < 0) {
        return -1;
    }
    if (!awaitOutput(output, text, seen)) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            seen += WIFSIGNALED(status) ? " [ended by signal " + std::to_string(WTERMSIG(status)) + "]"
                                        : " [exited with " + std::to_string(WEXITSTATUS(status)) + "]";
            pid = -1;
        }
        stop(pid, output);
        return -1;
    }
    return pid;
}
} // namespace

DiscoveryDaemons::DiscoveryDaemons() {
    if (::geteuid() != 0) {
        _reason = "the discovery daemon needs root for its private namespaces";
        return;
    }
    if (!_network.available()) {
        _reason = "network namespaces are refused here";
        return;
    }
    if (!_network.ip({"link", "set", "lo", "multicast", "on"})) {
        _reason = "lo cannot carry multicast";
        return;
    }
    _available = startBus() && startDaemon();
}

DiscoveryDaemons::~DiscoveryDaemons() {
    stop(_daemon, _daemonOutput);
    stop(_bus, _busOutput);
    ::unlink(("/tmp/dvrtest-bus-" + std::to_string(::getpid())).c_str());
}

bool DiscoveryDaemons::startBus() {
    // One path for the process: the message bus library keeps the first bus address it reads for the
    // process's life, so every later bus must listen where the first did.
    const std::string socket = "/tmp/dvrtest-bus-" + std::to_string(::getpid());
    ::unlink(socket.c_str());
    writeFileText(_folder.file("bus.conf"),
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig>\n  <type>system</type>\n  <listen>unix:path=" + socket + "</listen>\n"
                  "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                  "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                  "    <allow receive_sender=\"*\"/>\n  </policy>\n</busconfig>\n");
    std::string seen;
    _bus = startUntil({"dbus-daemon", "--nofork", "--print-address", "--config-file=" + _folder.file("bus.conf")},
                      false, "\n", seen, _busOutput);
    if (_bus < 0) {
        _reason = "the message bus did not start: " + seen;
        return false;
    }
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
    return true;
}

bool DiscoveryDaemons::startDaemon() {
    writeFileText(_folder.file("avahi-daemon.conf"),
                  "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                  "ratelimit-interval-usec=0\n[wide-area]\nenable-wide-area=no\n"
                  "[publish]\npublish-addresses=no\npublish-hinfo=no\npublish-workstation=no\n"
                  "publish-domain=no\n[reflector]\nenable-reflector=no\n");
    std::string seen;
    _daemon = startUntil({"avahi-daemon", "-f", _folder.file("avahi-daemon.conf"), "--no-drop-root", "--no-chroot",
                          "--no-rlimits"},
                         true, "Server startup complete", seen, _daemonOutput);
    if (_daemon < 0) {
        _reason = "the discovery daemon did not start: " + seen;
        return false;
    }
    return true;
}

std::unique_ptr<DiscoveryDaemons::Publisher> DiscoveryDaemons::publish(const std::vector<std::string>& arguments) {
    std::string seen;
    int output = -1;
    const int pid = startUntil(arguments, false, "Established under name", seen, output);
    if (pid < 0) {
        _reason = "publishing failed: " + seen;
        return nullptr;
    }
    return std::make_unique<Publisher>(pid, output);
}

std::unique_ptr<DiscoveryDaemons::Publisher> DiscoveryDaemons::publishAddress(const std::string& host,
                                                                              const std::string& address) {
    return publish({"avahi-publish", "-a", "-R", host, address});
}

std::unique_ptr<DiscoveryDaemons::Publisher>
DiscoveryDaemons::publishService(const std::string& name, const std::string& type, const std::string& host,
                                 int port, const std::vector<std::string>& txt) {
    std::vector<std::string> arguments{"avahi-publish", "-s", "-H", host, name, type, std::to_string(port)};
    arguments.insert(arguments.end(), txt.begin(), txt.end());
    return publish(arguments);
}

DiscoveryDaemons::Publisher::~Publisher() { kill(); }

void DiscoveryDaemons::Publisher::kill() { stop(_pid, _output); }
