#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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

TEST(ProcessStartTest, RunsTheFileWithItsArgumentsInTheFolderWithoutAShell) {
    TempDir folder;
    const std::string marker = folder.file("$(touch shell-ran)");
    ASSERT_TRUE(platform::sys::startProcess("/bin/cp", {"/proc/self/cmdline", "copied"}, folder.path()));
    ASSERT_TRUE(platform::sys::startProcess("/usr/bin/touch", {"$(touch shell-ran)"}, folder.path()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(std::filesystem::exists(folder.file("copied")) && std::filesystem::exists(marker)) &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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

} // namespace
