/*
 * Compares formatted dates, times and date-times with fixed strings, then swaps the names printed
 * for "%p". The source of those names is shared by the whole process, and a loaded library reads
 * it too. A test that installs its own source therefore ends by installing an empty one, which
 * brings "AM" and "PM" back for later tests.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>

#include "basekit/CalendarFormat.h"
#include "platform/sys/HalfDayNames.h"

TEST(CalendarFormatTest, FormatsEachValueType) {
    struct Case {
        std::string result;
        const char* expected;
    };
    // Day 060 is 31 January days plus 29. A format with date fields applied to a bare time prints
    // 1 January 2000.
    const Case cases[] = {
        {formatDate("%Y-%m-%d", Date(2024, 2, 29)), "2024-02-29"},
        {formatDate("%Y-%m", Date(2024, 2, 29)), "2024-02"},
        {formatDate("%A %d %B %Y, day %j", Date(2024, 2, 29)), "Thursday 29 February 2024, day 060"},
        {formatDate("%a %H:%M:%S", Date(2200, 1, 1)), "Wed 00:00:00"}, // weekday beyond 2038
        {formatTime("%H:%M:%S", Time(13, 5, 7, 32400)), "13:05:07"},
        {formatTime("%I:%M", Time(13, 5, 7, 0)), "01:05"},
        {formatTime("%p %I:%M", Time(9, 30, 0, 0)), "AM 09:30"},
        {formatTime("%Y/%m/%d", Time(9, 30, 0, 0)), "2000/01/01"},
        {formatDateTime("%Y-%m-%d %H:%M:%S (%a)", DateTime(2024, 1, 7, 8, 9, 10, 0)),
         "2024-01-07 08:09:10 (Sun)"},
        {formatDateTime("%d %b %Y, day %j", DateTime(2023, 12, 31, 0, 0, 0, 0)), "31 Dec 2023, day 365"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST(CalendarFormatTest, ResultsLongerThan63CharactersAreEmpty) {
    const std::string fits(59, 'x');    // 59 + "2024" = 63 characters
    const std::string tooLong(60, 'x'); // 64 characters
    EXPECT_EQ(formatDate((fits + "%Y").c_str(), Date(2024, 1, 1)), fits + "2024");
    // An overlong result is dropped whole, not cut. An empty format also gives "", so an empty
    // result alone does not prove overflow.
    EXPECT_EQ(formatDate((tooLong + "%Y").c_str(), Date(2024, 1, 1)), "");
    EXPECT_EQ(formatTime("", Time(1, 2, 3, 0)), "");
}

TEST(CalendarFormatTest, HalfDayFieldTakesTheProgramsNames) {
    platform::sys::setHalfDayNameSource([](bool afternoon) { return std::wstring(afternoon ? L"p%m" : L""); });
    // An empty name keeps "AM"; a "%" in a name is text, and "%%p" stays a literal "%p".
    EXPECT_EQ(formatTime("%I:%M %p", Time(9, 30, 0, 0)), "09:30 AM");
    // Noon already counts as afternoon.
    EXPECT_EQ(formatTime("%p %I:%M", Time(12, 0, 0, 0)), "p%m 12:00");
    EXPECT_EQ(formatDateTime("%%p %p.", DateTime(2024, 1, 7, 23, 9, 10, 0)), "%p p%m.");
    platform::sys::setHalfDayNameSource({});
    EXPECT_EQ(formatTime("%p", Time(23, 0, 0, 0)), "PM");
}

// A control is a library with its own copy of the formatting: it takes the names the program set.
TEST(CalendarFormatTest, ALoadedLibraryFormatsWithTheProgramsHalfDayNames) {
    // A unique_ptr skips its deleter when null, so a failed dlopen never reaches dlclose.
    const std::unique_ptr<void, int (*)(void*)> library(dlopen(DVR_TEST_TIME_FORMAT_LIBRARY, RTLD_NOW | RTLD_LOCAL),
                                                       dlclose);
    ASSERT_NE(library, nullptr) << dlerror();
    // The pointer is usable only while the library stays loaded.
    const auto format = reinterpret_cast<void (*)(char*, size_t)>(dlsym(library.get(), "formatOneInTheAfternoon"));
    ASSERT_NE(format, nullptr);
    char text[16];
    platform::sys::setHalfDayNameSource([](bool afternoon) { return std::wstring(afternoon ? L"pm!" : L"am!"); });
    format(text, sizeof text);
    EXPECT_STREQ(text, "01 pm!");
    platform::sys::setHalfDayNameSource({});
    // The second call shows that the library follows a later change of names.
    format(text, sizeof text);
    EXPECT_STREQ(text, "01 PM");
}
