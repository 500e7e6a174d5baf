#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include "platform/sys/ChildProcess.h"
#include "platform/sys/ProcessStart.h"
#include "support/TempDir.h"

namespace {

TEST(ProcessStartTest, LinuxFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zezoz2.exe", "Zezoz2"}, {"QuvelCallback2.EXE", "QuvelCallback2"}, {"Framewell.dll", "libFramewell.so"},
        {"Zirovezo.ocx", "libZirovezo.so"},
        {"tool", "tool"},         {".exe", ""},                             {"a.exe.txt", "a.exe.txt"},
    };
    for (const auto& [windows, expected] : cases) {
        EXPECT_EQ(platform::sys::linuxFileName(windows), expected) << windows;
    }
}

// Tells the files of a folder that have been written and closed since it was made.
class ClosedFiles {
public:
    explicit ClosedFiles(const std::string& folder) : _fd(::inotify_init1(IN_CLOEXEC)) {
        ::inotify_add_watch(_fd, folder.c_str(), IN_CLOSE_WRITE);
    }
    ~ClosedFiles() { ::close(_fd); }
    // Waits for each of the names, at most the time given in all.
    bool waitFor(std::set<std::string> names, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        alignas(inotify_event) char buffer[4096];
        while (!names.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd ready{_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            const ssize_t got = ::read(_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) {
                    names.erase(event->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return true;
    }

private:
    int _fd;
};

TEST(ProcessStartTest, RunsTheFileWithItsArgumentsInTheFolderWithoutAShell) {
    TempDir folder;
    ClosedFiles closed(folder.path());
    const std::string marker = folder.file("$(touch shell-ran)");
    ASSERT_TRUE(platform::sys::startProcess("/bin/cp", {"/proc/self/cmdline", "copied"}, folder.path()));
    ASSERT_TRUE(platform::sys::startProcess("/usr/bin/touch", {"$(touch shell-ran)"}, folder.path()));
    // The copy is whole once cp has closed it.
    ASSERT_TRUE(closed.waitFor({"copied", "$(touch shell-ran)"}, std::chrono::seconds(20)));
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_FALSE(std::filesystem::exists(folder.file("shell-ran")));
    std::ifstream in(folder.file("copied"), std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(cmdline, std::string("/bin/cp\0/proc/self/cmdline\0copied\0", 34));
}

TEST(ProcessStartTest, AMissingFileOrFolderIsNotStarted) {
    TempDir folder;
    EXPECT_FALSE(platform::sys::startProcess(folder.file("missing"), {}, folder.path()));
    EXPECT_FALSE(platform::sys::startProcess("/bin/true", {}, folder.file("no-such-folder")));
    // No search of PATH.
    EXPECT_FALSE(platform::sys::startProcess("true", {}, folder.path()));
}

// The run waits for the child and gives its exit status; a child it cannot start gives none.
TEST(ProcessStartTest, RunWaitsForTheExitStatus) {
    TempDir folder;
    EXPECT_EQ(platform::sys::runProcess("/bin/sh", {"-c", "sleep 0.2; echo done > out; exit 7"}, folder.path()), 7);
    EXPECT_TRUE(std::filesystem::exists(folder.file("out")));
    EXPECT_EQ(platform::sys::runProcess("/bin/true", {}, folder.path()), 0);
    EXPECT_EQ(platform::sys::runProcess("/bin/sh", {"-c", "kill -9 $$"}, folder.path()), 128 + 9);
    EXPECT_EQ(platform::sys::runProcess(folder.file("missing"), {}, folder.path()), std::nullopt);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The secret goes on a pipe named by the last argument, never on the command line.
TEST(ProcessStartTest, ASecretReachesTheChildOnAPipeOnly) {
    TempDir folder;
    const std::string script = "n=${1#/passwdfd:}; cat /proc/self/cmdline > cmdline; cat <&$n > secret";
    const platform::sys::PipedSecret secret{"/passwdfd:", "p@ss word;$(id)"};
    EXPECT_EQ(platform::sys::runProcess("/bin/sh", {"-c", script, "sh"}, folder.path(), secret), 0);
    EXPECT_EQ(fileText(folder.file("secret")), "p@ss word;$(id)");
    EXPECT_EQ(fileText(folder.file("cmdline")).find("p@ss"), std::string::npos);

    // A secret larger than a pipe holds is refused rather than left waiting for its reader.
    const platform::sys::PipedSecret huge{"/passwdfd:", std::string(1 << 20, 'x')};
    EXPECT_EQ(platform::sys::runProcess("/bin/true", {}, folder.path(), huge), std::nullopt);
}

// A program started meanwhile does not inherit another program's secret.
TEST(ProcessStartTest, ASecretIsInheritedByItsOwnChildOnly) {
    TempDir folder;
    auto holder = platform::sys::ChildProcess::start("/bin/sh", {"-c", "exec sleep 1000", "sh"}, folder.path(),
                                                      platform::sys::PipedSecret{"/passwdfd:", "secret"});
    ASSERT_NE(holder, nullptr);
    const std::string pipe = std::filesystem::read_symlink("/proc/" + std::to_string(holder->id()) + "/fd/3");
    ASSERT_EQ(pipe.rfind("pipe:", 0), 0u) << pipe;
    EXPECT_EQ(platform::sys::runProcess("/bin/sh", {"-c", "ls -l /proc/$$/fd > fds"}, folder.path()), 0);
    const std::string fds = fileText(folder.file("fds"));
    EXPECT_NE(fds.find(" -> "), std::string::npos);
    EXPECT_EQ(fds.find(pipe), std::string::npos) << fds;
}

TEST(ProcessStartTest, AKeptChildIsEndedAndReaped) {
    TempDir folder;
    auto sleeper = platform::sys::ChildProcess::start("/bin/sleep", {"1000"}, folder.path());
    ASSERT_NE(sleeper, nullptr);
    EXPECT_FALSE(sleeper->hasEnded());
    const pid_t id = sleeper->id();
    sleeper->end();
    EXPECT_TRUE(sleeper->hasEnded());
    // Reaped: the id names no child of ours any more.
    EXPECT_EQ(::waitpid(id, nullptr, WNOHANG), -1);

    // One that ignores the request is killed. It says on a fifo when it ignores it.
    ASSERT_EQ(::mkfifo(folder.file("ready").c_str(), 0600), 0);
    auto stubborn = platform::sys::ChildProcess::start(
        "/bin/sh", {"-c", "trap '' TERM; echo > ready; while :; do sleep 1; done"}, folder.path());
    ASSERT_NE(stubborn, nullptr);
    std::ifstream(folder.file("ready")).get();
    stubborn->end();
    EXPECT_TRUE(stubborn->hasEnded());

    // One that has ended by itself, and the destructor of one still running.
    auto quick = platform::sys::ChildProcess::start("/bin/true", {}, folder.path());
    ASSERT_NE(quick, nullptr);
    quick->end();
    EXPECT_TRUE(quick->hasEnded());
    auto running = platform::sys::ChildProcess::start("/bin/sleep", {"1000"}, folder.path());
    ASSERT_NE(running, nullptr);
    const pid_t runningId = running->id();
    running.reset();
    EXPECT_EQ(::waitpid(runningId, nullptr, WNOHANG), -1);

    EXPECT_EQ(platform::sys::ChildProcess::start(folder.file("missing"), {}, folder.path()), nullptr);
}

} // namespace
