// The backup rules of the main window: the menu by edition, recorder model and local file, the reference
// time of the dialogs, the system-log line and the result texts.
#include <gtest/gtest.h>

#include "zezoz2/panels/backup/BackupRules.h"

namespace {
using namespace BackupRules;

TEST(BackupRulesTest, TheMenuOffersTheFormatsOfTheEditionTheModelAndTheSource) {
    struct Case {
        bool mp4, avi;
        int32_t productCode;
        bool localFile;
        std::vector<int32_t> items;
    };
    const Case cases[] = {
        // A recorder that can write MP4, and one that cannot.
        {true, true, 208, false, {kMp4Item, kStorageItem, kExeItem}},
        {true, true, 1008, false, {kAviItem, kStorageItem, kExeItem}},
        {true, false, 1008, false, {kStorageItem, kExeItem}},
        {false, true, 208, false, {kAviItem, kStorageItem, kExeItem}},
        // The product code decides before the local file.
        {true, true, 208, true, {kMp4Item, kStorageItem, kExeItem}},
        // A local file: AVI first, else MP4.
        {true, true, 0, true, {kAviItem, kStorageItem, kExeItem}},
        {true, false, 0, true, {kMp4Item, kStorageItem, kExeItem}},
        // Neither: each one offered.
        {true, true, 0, false, {kMp4Item, kAviItem, kStorageItem, kExeItem}},
        {false, false, 0, false, {kStorageItem, kExeItem}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menuItems(c.mp4, c.avi, c.productCode, c.localFile), c.items)
            << c.mp4 << c.avi << " " << c.productCode << " " << c.localFile;
    }
}

TEST(BackupRulesTest, TheReferenceTimeFallsBackToTheDateAndThenToToday) {
    const DateTime now(2026, 12, 27, 15, 4, 5, 0);
    const DateTime chosen(2024, 5, 1, 10, 0, 0, 0);
    EXPECT_EQ(referenceTime(chosen, chosen.getDate(), now), chosen);
    // No time chosen in the event or text-in panel: its date at the time of day of now.
    EXPECT_EQ(referenceTime(DateTime(Date(2024, 5, 1), Time()), Date(2024, 5, 1), now),
              DateTime(2024, 5, 1, 15, 4, 5, 0));
    // A time read back from a date that could not be converted (its fields at their maximum).
    EXPECT_EQ(referenceTime(DateTime(Date(2024, 5, 1), Time(255, 255, 255, 0)), Date(2024, 5, 1), now),
              DateTime(2024, 5, 1, 15, 4, 5, 0));
    // No date either: today.
    EXPECT_EQ(referenceTime(DateTime(), Date(), now), now);
}

TEST(BackupRulesTest, TheLogLineNamesTheIntervalTheCamerasTheKindAndTheFile) {
    // The dates take the log's date format, whatever the kind.
    struct Case {
        const char* dateFormat;
        int32_t type;
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"%Y-%m-%d", 1, "/home/u/Videos/a.mp4", "2024-05-01 10:00:00 ~ 2024-05-01 11:00:00 (1~3) MP4 /home/u/Videos/a.mp4"},
        {"%d/%m/%Y", 3, "/v/b.avi", "01/05/2024 10:00:00 ~ 01/05/2024 11:00:00 (1~3) AVI /v/b.avi"},
        {"%Y-%m-%d", 0, "/v/c.strg", "2024-05-01 10:00:00 ~ 2024-05-01 11:00:00 (1~3) STRG /v/c.strg"},
        {"%Y-%m-%d", 2, "/v/d.exe", "2024-05-01 10:00:00 ~ 2024-05-01 11:00:00 (1~3) EXE /v/d.exe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logLine(DateTime(2024, 5, 1, 10, 0, 0, 0), DateTime(2024, 5, 1, 11, 0, 0, 0), BitMask32(0x7),
                          c.dateFormat, c.type, c.file),
                  c.line);
    }
    // Every other camera of 32 and a long path: held to the line's 255 bytes, the kind still in it.
    const std::string all = logLine(DateTime(2024, 3, 5, 10, 0, 0, 0), DateTime(2024, 3, 5, 10, 0, 5, 0),
                                    BitMask32(0x55555555), "%Y-%m-%d", 1, "/" + std::string(300, 'x') + ".mp4");
    EXPECT_NE(all.find(",29,31) MP4 /xxx"), std::string::npos) << all;
    EXPECT_LE(all.size(), 255u);
}

TEST(BackupRulesTest, EachResultHasItsTexts) {
    struct Case {
        int32_t result;
        bool success;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {0, true, "IDS_MSG_COMPLETED", nullptr},
        {1, false, "IDS_MSG_CANCEL", nullptr},
        {2, false, "IDS_MSG_FAIL", "IDS_MSG_SPACE_SHORT"},
        {3, false, "IDS_MSG_FAIL", "IDS_MSG_SPACE_SHORT"},
        {4, false, "IDS_MSG_FAIL", "IDS_DATA_HAS_BEEN_OVERWRITTEN"},
        {5, false, "IDS_MSG_FAIL", "IDS_DATA_WRITE_FAIL"},
        {6, false, "IDS_MSG_FAIL", nullptr},
        {7, false, "IDS_MSG_FAIL", "IDS_NO_RECORDING_DATA"},
        {8, false, "IDS_MSG_FAIL", "IDS_NETWORK_DOWN"},
        {9, false, "IDS_MSG_FAIL", "IDS_NETWORK_ERROR"},
        {42, false, "IDS_MSG_FAIL", nullptr},
        {-1, false, "IDS_MSG_FAIL", nullptr},
    };
    for (const Case& c : cases) {
        const ResultLines lines = resultLines(c.result);
        EXPECT_EQ(lines.success, c.success) << c.result;
        EXPECT_STREQ(lines.firstKey, c.first) << c.result;
        if (c.second) {
            EXPECT_STREQ(lines.secondKey, c.second) << c.result;
        } else {
            EXPECT_EQ(lines.secondKey, nullptr) << c.result;
        }
    }
}

TEST(BackupRulesTest, ASectionSpansItsIntervalsWithinTheBackupsInterval) {
    const auto at = [](int hour, int minute) { return DateTime(2024, 3, 5, hour, minute, 0, 0); };
    const std::map<uint32_t, std::vector<Interval>> sections = {
        {1, {Interval(at(9, 0), at(10, 30))}},
        // Two pieces inside; one after the backup.
        {2, {Interval(at(11, 0), at(11, 20)), Interval(at(12, 0), at(12, 40)), Interval(at(15, 0), at(16, 0))}},
        // Before the backup only.
        {3, {Interval(at(8, 0), at(9, 30))}},
        // Across its end.
        {7, {Interval(at(13, 50), at(14, 30))}},
    };
    const std::map<int32_t, Interval> spans = sectionSpans(sections, Interval(at(10, 0), at(14, 0)));
    const std::map<int32_t, Interval> expected = {
        {1, Interval(at(10, 0), at(10, 30))},
        {2, Interval(at(11, 0), at(12, 40))},
        {7, Interval(at(13, 50), at(14, 0))},
    };
    EXPECT_EQ(spans, expected);
    EXPECT_TRUE(sectionSpans({}, Interval(at(10, 0), at(14, 0))).empty());
}

// A finished backup's log entry says how it ended: a failure as an error, a cancel as a warning.
TEST(BackupRulesTest, TheLogEntryOfAFinishedBackupCarriesItsResult) {
    const std::string line = "2024/05/01 10:00:00 ~ 2024/05/01 11:00:00 (1~3)";
    const auto key = [](const char* name) { return std::string("<") + name + ">"; };
    struct Case {
        int32_t result;
        std::string message;
        int32_t level;
    };
    const Case cases[] = {
        {0, line, 3},
        {1, line + " <IDS_MSG_CANCEL>", 2},
        {5, line + " <IDS_MSG_FAIL> <IDS_DATA_WRITE_FAIL>", 1},
        {6, line + " <IDS_MSG_FAIL>", 1},
    };
    for (const Case& c : cases) {
        const LogEntry entry = logEntry(line, c.result, key);
        EXPECT_EQ(entry.message, c.message) << c.result;
        EXPECT_EQ(entry.level, c.level) << c.result;
    }
}
} // namespace
