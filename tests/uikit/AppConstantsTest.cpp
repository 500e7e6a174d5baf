/*
 * Checks the values AppConstants hands out: the format strings for each id with their fallbacks,
 * the ids and the revision that can be set, and the version read from a file. It also checks that
 * GdiplusLauncher is a single, started object. AppConstants is one instance for the whole process,
 * so the test that changes it has to put the zeros back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/FileVersion.h"
#include "uikit/AppConstants.h"
#include "uikit/GdiplusLauncher.h"

TEST(AppConstantsTest, FormatTablesAndTheirFallbacks) {
    const AppConstants& constants = *AppConstants::getInstance();
    const struct {
        int32_t id;
        const char* date;
        const char* month;
        const wchar_t* picture;
    } dates[] = {{0, "%Y-%m-%d", "%Y-%m", L"yyyy'-'MM'-'dd"},
                 {2, "%Y/%m/%d", "%Y/%m", L"yyyy'/'MM'/'dd"},
                 {3, "%m-%d-%Y", "%m-%Y", L"MM'-'dd'-'yyyy"},
                 {7, "%d.%m.%Y", "%m.%Y", L"dd'.'MM'.'yyyy"},
                 {8, "%d/%m/%Y", "%m/%Y", L"dd'/'MM'/'yyyy"}};
    for (const auto& d : dates) {
        EXPECT_STREQ(constants.getDateFormat(d.id), d.date) << d.id;
        EXPECT_STREQ(constants.getMonthFormat(d.id), d.month) << d.id;
        EXPECT_STREQ(constants.getDatePickerFormat(d.id), d.picture) << d.id;
    }
    // Ids outside the table, above it or negative, get the formats of id 0.
    EXPECT_STREQ(constants.getDateFormat(42), "%Y-%m-%d");
    EXPECT_STREQ(constants.getMonthFormat(-1), "%Y-%m");
    EXPECT_STREQ(constants.getTimeFormat(0), "%I:%M:%S %p");
    EXPECT_STREQ(constants.getTimeFormat(1), "%H:%M:%S");
    // Id 2 has no time format of its own and falls back to the 12-hour form of id 0.
    EXPECT_STREQ(constants.getTimeFormat(2), "%I:%M:%S %p");
    EXPECT_GT(constants.getOsVersion().majorVersion + constants.getOsVersion().minorVersion, 0u);
}

TEST(AppConstantsTest, ChosenIdsAndTheControlRevisionStartAtZero) {
    AppConstants& constants = *AppConstants::getInstance();
    // Holds only while no earlier test in the same process has left other values behind.
    EXPECT_EQ(constants.getControlRevision(), 0);
    EXPECT_EQ(constants.getDateFormatId(), 0);
    EXPECT_EQ(constants.getTimeFormatId(), 0);
    constants.setDateFormatId(7);
    constants.setTimeFormatId(1);
    constants.setControlRevision(1234);
    EXPECT_STREQ(constants.getMonthFormat(constants.getDateFormatId()), "%m.%Y");
    EXPECT_EQ(constants.getControlRevision(), 1234);
    // Restores the starting state that the checks at the top of this test rely on, for instance
    // when the tests are repeated in one process.
    constants.setDateFormatId(0);
    constants.setTimeFormatId(0);
    constants.setControlRevision(0);
}

TEST(AppConstantsTest, FileVersionsOfOurBinariesAndOfOtherFiles) {
    // The outputs start at 9 so that a call that writes nothing does not pass for a version of
    // zeros.
    uint16_t major = 9, minor = 9, build = 9, revision = 9;
    AppConstants::getFileVersion(L"/proc/self/exe", major, minor, build, revision);
    // Our test program carries the project's version record, as every binary of ours does.
    EXPECT_EQ(major, platform::ui::ownFileVersion().major);
    EXPECT_EQ(minor, platform::ui::ownFileVersion().minor);
    EXPECT_EQ(build, platform::ui::ownFileVersion().build);
    // Four sevens make 28: neither a missing file nor one without a version record may touch the
    // outputs.
    major = minor = build = revision = 7;
    AppConstants::getFileVersion(L"/no/such/Zezoz2", major, minor, build, revision);
    AppConstants::getFileVersion(L"/bin/sh", major, minor, build, revision);
    EXPECT_EQ(major + minor + build + revision, 28);
}

TEST(GdiplusLauncherTest, StartedWithTheApplicationObject) {
    EXPECT_EQ(GdiplusLauncher::getInstance(), GdiplusLauncher::getInstance());
    EXPECT_TRUE(GdiplusLauncher::getInstance()->isStarted());
}
