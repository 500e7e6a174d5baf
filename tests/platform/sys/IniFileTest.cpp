/*
 * Tests reading numbers and strings from an INI file, with defaults for what is absent. One file
 * mixes a byte order mark, both kinds of line ending, a repeated key and quoted values.
 */
#include "platform/sys/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::sys::IniFile;

TEST(IniFile, ReadsLikeTheWindowsProfileFunctions) {
    TempDir dir;
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before it is read below.
    std::ofstream(dir.file("settings.ini")) << "\xEF\xBB\xBF; comment\r\n"
                                           "[Decoder]\r\n"
                                           "  Thread_Count = 4 \r\n"
                                           "thread_count=9\r\n"
                                           "negative=-3\r\n"
                                           "trailing=12abc\r\n"
                                           "letters=abc\r\n"
                                           "empty=\r\n"
                                           "[ filter ]\n"
                                           "eq=\"brightness=0.1:contrast=1.2\"\n"
                                           "quoted=' padded '\n"
                                           "semicolon=a;b\n"
                                           "long=0123456789\n";
    IniFile ini(dir.file("settings.ini"));
    struct IntCase {
        const char* section;
        const char* key;
        int expected;
    };
    // Names match in either case and the first of two equal keys wins, so thread_count is 4 and
    // not 9. Leading digits count, making 12abc 12, and a value without digits gives 0. An empty
    // value gives the default, just as a missing key does.
    for (IntCase c : {IntCase{"DECODER", "thread_count", 4}, IntCase{"decoder", "negative", -3},
                      IntCase{"DECODER", "trailing", 12}, IntCase{"DECODER", "letters", 0},
                      IntCase{"DECODER", "empty", 77}, IntCase{"DECODER", "missing", 77},
                      IntCase{"FILTER", "thread_count", 77}})
        EXPECT_EQ(ini.getInt(c.section, c.key, 77), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(ini.getString("FILTER", "eq", "", 1023), "brightness=0.1:contrast=1.2");
    // One pair of surrounding quotes is removed, and the spaces inside it stay.
    EXPECT_EQ(ini.getString("FILTER", "quoted", "", 1023), " padded ");
    EXPECT_EQ(ini.getString("FILTER", "semicolon", "", 1023), "a;b");
    // The last argument limits the number of characters returned.
    EXPECT_EQ(ini.getString("FILTER", "long", "", 4), "0123");
    EXPECT_EQ(ini.getString("FILTER", "missing", "fallback", 1023), "fallback");
    // Unlike for a number, a key with an empty value gives the empty string and not the fallback.
    EXPECT_EQ(ini.getString("DECODER", "empty", "fallback", 1023), "");
}

TEST(IniFile, MissingFileReadsAsEmpty) {
    IniFile ini("/nonexistent/folder/settings.ini");
    EXPECT_EQ(ini.getInt("DECODER", "thread_count", 1), 1);
    EXPECT_EQ(ini.getString("FILTER", "eq", "", 1023), "");
}

} // namespace
