/*
 * Checks that WinFile finds and reads a small file through wide-character paths and that failures
 * raise exceptions.
 */
#include "vazava/storage/WinFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/sys/CodePage.h"
#include "support/TempDir.h"
#include "basekit/AssertionFailException.h"

TEST(WinFileTest, ReadsADescriptorWhole) {
    TempDir dir;
    const std::string path = dir.file("Group.strgx");
    // The temporary stream closes at the end of the statement, so all 16 bytes are in the file
    // before it is opened.
    std::ofstream(path) << "{\"storages\": []}";
    const std::wstring wide = platform::sys::utf8ToWide(path);
    EXPECT_TRUE(WinFile::exists(wide.c_str()));
    // The file is found although its name was written in another case.
    EXPECT_TRUE(WinFile::exists(platform::sys::utf8ToWide(dir.file("GROUP.STRGX")).c_str()));
    EXPECT_FALSE(WinFile::exists(platform::sys::utf8ToWide(dir.file("other.strgx")).c_str()));

    WinFile file;
    file.open(wide.c_str(), 0, 0);
    EXPECT_EQ(file.size(), 16u);
    char text[32] = {};
    EXPECT_EQ(file.read(text, sizeof(text)), 16);
    EXPECT_EQ(file.read(text, sizeof(text)), 0);
    EXPECT_STREQ(text, "{\"storages\": []}");
    file.close();
    EXPECT_FALSE(file.isOpen());
}

TEST(WinFileTest, FailuresRaise) {
    WinFile file;
    EXPECT_THROW(file.open(L"/nonexistent/folder/x.strgx", 0, 0), SystemException);
    // The exception for using an unopened file depends on this global switch, so it is turned off
    // again afterwards.
    setAssertionsEnabled(true);
    EXPECT_THROW(file.size(), AssertionFailException);
    setAssertionsEnabled(false);
}
