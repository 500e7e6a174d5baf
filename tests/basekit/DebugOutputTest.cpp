/*
 * Checks what the debug printing functions write, call by call. A DebugCapture records the output
 * while it lives, and its writes() holds one string per write, so a test pins both the text and
 * how it is split. The notepad and on/off tests steer the code through the environment variables
 * DVR_NOTEPAD_DIR and DVR_DEBUG_FILE, which belong to the whole process and are therefore unset
 * again within each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "platform/sys/DebugSink.h"
#include "support/DebugCapture.h"
#include "support/StderrTo.h"
#include "support/TempDir.h"

TEST(DebugOutputTest, LongTextIsCutTo255Characters) {
    DebugCapture capture;
    const std::string text(300, 'x');
    debugPrint("%s", text.c_str());
    ASSERT_EQ(capture.writes().size(), 1u);
    EXPECT_EQ(capture.writes()[0], std::string(255, 'x'));
}

TEST(DebugOutputTest, PrintlnWritesTheLineBreakSeparately) {
    DebugCapture capture;
    debugPrintln("n=%d", 5);
    EXPECT_EQ(capture.writes(), (std::vector<std::string>{"n=5", "\n"}));
}

TEST(DebugOutputTest, HexDumpWritesOneCallPerByte) {
    DebugCapture capture;
    const uint8_t bytes[] = {0x0A, 0xFF};
    debugHexDump(bytes, 2, " ");
    EXPECT_EQ(capture.writes(), (std::vector<std::string>{"0A ", "FF "}));
}

TEST(DebugOutputTest, ExceptionTextIsDataAndCut) {
    DebugCapture capture;
    // With the prefix "Exception: " the text has 11 + 11 + 400 characters, well past the limit of
    // 255. The %d has no argument behind it and must come out as it stands.
    const std::string longMessage = "rate 100%d " + std::string(400, 'm');
    Exception e("Exception", "f.cpp", 1, "fn", 0, longMessage.c_str(), "");
    debugPrintExceptionln(e);
    const auto writes = capture.writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].size(), 255u);
    EXPECT_EQ(writes[0].rfind("Exception: rate 100%d mmm", 0), 0u);
    EXPECT_EQ(writes[1], "\n");
}

TEST(DebugOutputTest, SixtyFourBitNumbers) {
    DebugCapture capture;
    // This is -(2^53 + 1), which a double cannot hold, so a detour through floating point would
    // change the last digit. The next number is the largest unsigned one and would print as -1 if
    // taken as signed.
    debugPrintInt64(-9007199254740993LL);
    debugPrintUInt64ln(18446744073709551615ULL);
    // Unlike debugPrintln, the number variant puts the line break into the same write as the
    // digits.
    EXPECT_EQ(capture.writes(), (std::vector<std::string>{"-9007199254740993", "18446744073709551615\n"}));
}

TEST(DebugOutputTest, HexDigitsAndLevelTags) {
    EXPECT_EQ(hexDigit(0), '0');
    EXPECT_EQ(hexDigit(9), '9');
    EXPECT_EQ(hexDigit(10), 'A');
    EXPECT_EQ(hexDigit(15), 'F');
    EXPECT_STREQ(consoleLevelTag(1), "[RED]");
    EXPECT_STREQ(consoleLevelTag(7), "[WHITE]");
    // A level past the last tag gives an empty string, not null; EXPECT_STREQ would fail on null.
    EXPECT_STREQ(consoleLevelTag(8), "");
}

TEST(DebugOutputTest, NotepadWithoutWindowReturnsNull) {
    unsetenv("DVR_NOTEPAD_DIR");
    EXPECT_EQ(notepadPrint("hello %d", 1), 0u);
}

TEST(DebugOutputTest, NotepadAppendsToOpenNotepadOnly) {
    TempDir dir;
    setenv("DVR_NOTEPAD_DIR", dir.path().c_str(), 1);
    // No log.txt exists yet, so the text is dropped and the call returns 0. The comparison at the
    // end would show "lost" if it had been kept.
    EXPECT_EQ(notepadPrintf("log", "lost"), 0u);
    // Constructing the stream creates the empty file, which plays the part of an open window.
    std::ofstream(dir.file("log.txt")).flush();
    std::ofstream(dir.file("Untitled.txt")).flush();
    EXPECT_NE(notepadPrintf("log", "a=%d;", 1), 0u);
    EXPECT_NE(notepadPrintf("log", "b=%s", "2"), 0u);
    EXPECT_NE(notepadPrint("plain"), 0u);
    unsetenv("DVR_NOTEPAD_DIR");
    std::stringstream log, untitled;
    log << std::ifstream(dir.file("log.txt")).rdbuf();
    untitled << std::ifstream(dir.file("Untitled.txt")).rdbuf();
    EXPECT_EQ(log.str(), "a=1;b=2");
    EXPECT_EQ(untitled.str(), "plain");
}

TEST(DebugOutputTest, IsOnWhereItReachesSomething) {
    TempDir dir;
    const std::string file = dir.file("debug.txt");
    struct Case {
        const char* name;
        std::string stderrPath;
        const char* debugFile;
        bool captured;
        bool on;
    };
    // The debug file outranks stderr: a path that cannot even be created counts as on, while the
    // null device as debug file gives off although stderr goes to a real file.
    const Case cases[] = {
        {"stderr to the null device", "/dev/null", nullptr, false, false},
        {"stderr closed", "", nullptr, false, false},
        {"stderr to a file", file, nullptr, false, true},
        {"a capture", "/dev/null", nullptr, true, true},
        {"a debug file", "/dev/null", file.c_str(), false, true},
        {"a debug file not made yet", "/dev/null", "/nonexistent-folder-of-no-one/debug.txt", false, true},
        {"the null device as the debug file", file, "/dev/null", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StderrTo redirected(c.stderrPath);
        if (c.debugFile) {
            setenv("DVR_DEBUG_FILE", c.debugFile, 1);
        } else {
            unsetenv("DVR_DEBUG_FILE");
        }
        // Declared after the redirection, so the capture ends before stderr is put back.
        std::optional<DebugCapture> capture;
        if (c.captured) {
            capture.emplace();
        }
        const bool on = platform::sys::debugOutputOn();
        unsetenv("DVR_DEBUG_FILE");
        EXPECT_EQ(on, c.on);
    }
}
