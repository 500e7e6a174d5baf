/*
 * Tests small system services: a tick counter, random bytes, error texts, text encodings and
 * standard folders. The tick source, the code page and an environment variable are shared by the
 * whole process, so tests that change them set them again before they end.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/sys/CodePage.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SecureRandom.h"
#include "platform/sys/SystemError.h"
#include "platform/sys/TickClock.h"

using namespace platform::sys;

TEST(TickClockTest, InjectedSourceAndWrapSafeDifference) {
    setTickSource([] { return 0xFFFFFFF0u; });
    EXPECT_EQ(getTickCount(), 0xFFFFFFF0u);
    // An empty source brings back the real clock, which the measurement below needs.
    setTickSource({});
    // Unsigned subtraction wraps, so 0x10 minus 0xFFFFFFF0 is 0x20 even though the counter passed
    // zero in between.
    EXPECT_EQ(ticksSince(0xFFFFFFF0u, 0x10u), 0x20u);
    const uint32_t a = getTickCount();
    usleep(2000);
    EXPECT_GE(ticksSince(a, getTickCount()), 1u);
}

TEST(SecureRandomTest, FillsLargeRequests) {
    std::vector<uint8_t> a(70000), b(70000);
    ASSERT_TRUE(secureRandom(a.data(), a.size()));
    ASSERT_TRUE(secureRandom(b.data(), b.size()));
    // Buffers left unfilled would both be zeros and compare equal.
    EXPECT_NE(a, b);
}

TEST(SystemErrorTest, TextsComeFromTheSystem) {
    EXPECT_EQ(systemErrorText(ENOENT), std::strerror(ENOENT));
    EXPECT_EQ(systemErrorText(999999), "");
    errno = EPERM;
    EXPECT_EQ(lastSystemError(), EPERM);
}

TEST(CodePageTest, Utf8AndCp949RoundTrips) {
    const std::wstring korean = L"제목 없음 - 메모장";
    EXPECT_EQ(utf8ToWide(wideToUtf8(korean)), korean);
    EXPECT_EQ(utf16ToWide(wideToUtf16(korean)), korean);
    EXPECT_EQ(wideToUtf16(L"A\U0001F600").size(), 3u); // surrogate pair

    setAnsiCodePage(CodePage::Cp949);
    const std::string cp949 = wideToAnsi(korean);
    // Seven syllables take 14 bytes, and the three spaces and the dash take 4.
    EXPECT_EQ(cp949.size(), 18u); // two bytes per Hangul syllable, one per ASCII character
    EXPECT_EQ(ansiToWide(cp949), korean);
    EXPECT_EQ(wideToAnsi(L"\u00e9x"), "?x"); // not in CP949
    setAnsiCodePage(CodePage::Utf8);
    EXPECT_EQ(ansiToWide("caf\xC3\xA9"), L"caf\u00e9");
    // A byte that is not valid UTF-8 becomes the replacement character, and the text after it is
    // kept.
    EXPECT_EQ(ansiToWide("a\xFFz"), L"a\uFFFDz");
}

TEST(FoldersTest, LocalAppDataFollowsXdg) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv.
    const std::string keep = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    EXPECT_EQ(localAppDataFolder(), "/tmp/xdg-data");
    // A relative path is ignored, so the folder falls back to the one under HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(localAppDataFolder(), std::string(std::getenv("HOME")) + "/.local/share");
    if (saved) {
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    } else {
        // A variable that was not set is removed again rather than left empty.
        unsetenv("XDG_DATA_HOME");
    }
    EXPECT_FALSE(programFolder().empty());
    EXPECT_EQ(access((programFolder()).c_str(), F_OK), 0);
}
