/*
 * Checks that the version read from the running program's file equals the one it reports about
 * itself, and that a failed read changes nothing.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/sys/Folders.h"
#include "platform/ui/FileVersion.h"
#include "support/TempDir.h"

using namespace platform::ui;

TEST(FileVersionTest, OurBinariesCarryTheProjectVersion) {
    const FileVersion& own = ownFileVersion();
    EXPECT_EQ(own.major, DVR_TEST_VERSION_MAJOR);
    EXPECT_EQ(own.minor, DVR_TEST_VERSION_MINOR);
    // Starts from numbers unlike the expected ones, so a field left unwritten shows.
    FileVersion read{9, 9, 9, 9};
    ASSERT_TRUE(readFileVersion("/proc/self/exe", read));
    EXPECT_EQ(read.major, own.major);
    EXPECT_EQ(read.minor, own.minor);
    EXPECT_EQ(read.build, own.build);
    EXPECT_EQ(read.revision, own.revision);
}

TEST(FileVersionTest, FilesWithoutARecordLeaveTheNumbersAlone) {
    TempDir dir;
    std::ofstream(dir.file("text.exe")) << "not a program";
    // The literal is split because E is a hex digit and would otherwise join the \x7f escape.
    std::ofstream(dir.file("short.exe")) << "\x7f"
                                            "ELF";
    const std::string cases[] = {dir.file("missing.exe"), dir.file("text.exe"), dir.file("short.exe"),
                                 "/bin/sh"};
    for (const std::string& path : cases) {
        // Distinct numbers show whether a failed read wrote anything.
        FileVersion version{1, 2, 3, 4};
        EXPECT_FALSE(readFileVersion(path, version)) << path;
        EXPECT_EQ(version.major, 1) << path;
        EXPECT_EQ(version.revision, 4) << path;
    }
}
