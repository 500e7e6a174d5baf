/*
 * Checks the main window's small lookup functions, the path helper of DataFolder and the debug key
 * sequence with plain values, without starting the program. Most cases sit on the edge of a rule,
 * where a changed comparison shows first.
 */
#include <gtest/gtest.h>

#include <string>

#include "appdata/DataFolder.h"
#include "platform/ui/VirtualKeys.h"
#include "zezoz2/dialogs/logs/DebugKeySequence.h"
#include "zezoz2/MainWindowUtilities.h"

namespace {

using namespace platform::ui;

TEST(MainWindowUtilitiesTest, CodeTables) {
    EXPECT_STREQ(MainWindowUtilities::storageKindKey(0), "IDS_RECORD_STORAGE");
    EXPECT_STREQ(MainWindowUtilities::storageKindKey(4), "IDS_READONLY_STORAGE_SD");
    EXPECT_STREQ(MainWindowUtilities::storageKindKey(5), "IDS_UNKNOWN_STORAGE");
    EXPECT_STREQ(MainWindowUtilities::storageKindKey(-1), "IDS_UNKNOWN_STORAGE");
    const std::pair<int32_t, int32_t> formats[] = {{0, 0}, {1, 1}, {8, 8}, {9, 0}, {-3, 0}};
    // 0, 1 and 8 map to themselves, while 9 and -3, outside the range, fall back to 0.
    for (const auto& [setting, code] : formats) {
        EXPECT_EQ(MainWindowUtilities::dateFormatCode(setting), code) << setting;
    }
    for (int32_t model : {204, 208, 216, 304, 308, 316, 404, 504, 508, 604, 608, 616}) {
        EXPECT_TRUE(MainWindowUtilities::supportsMp4Backup(model)) << model;
    }
    // 405 and 617 are one above supported models, so a check by range instead of by exact model
    // would fail here.
    for (int32_t model : {0, 1008, 404 + 1, 617}) {
        EXPECT_FALSE(MainWindowUtilities::supportsMp4Backup(model)) << model;
    }
}

TEST(MainWindowUtilitiesTest, TheMessageBarShowsLongerTextsLonger) {
    // The longer delay starts at exactly 50 characters: 49 still gives 3500.
    const std::pair<size_t, uint32_t> lengths[] = {{0, 3500}, {49, 3500}, {50, 5000}, {120, 5000}};
    for (const auto& [length, delay] : lengths) {
        EXPECT_EQ(MainWindowUtilities::messageDelay(std::wstring(length, L'x')), delay) << length;
    }
}

TEST(MainWindowUtilitiesTest, LastPathComponent) {
    const std::pair<std::string, std::string> paths[] = {
        {"/opt/dvr/bin", "bin"}, {"/opt/dvr/bin/", "bin"}, {"bin", "bin"}, {"/bin//", "bin"}};
    for (const auto& [path, last] : paths) {
        std::string element = "untouched";
        EXPECT_TRUE(DataFolder::lastPathComponent(path, element)) << path;
        EXPECT_EQ(element, last);
    }
    // With nothing but separators there is no component: the call returns false and must leave the
    // caller's string as it was.
    for (const std::string path : {"", "/", "///"}) {
        std::string element = "untouched";
        EXPECT_FALSE(DataFolder::lastPathComponent(path, element)) << path;
        EXPECT_EQ(element, "untouched");
    }
}

TEST(DebugKeySequenceTest, OnlyTheWholeRowOpensTheDialog) {
    const uint32_t row[] = {VK_BACK, VK_HOME, VK_END, VK_DELETE};
    DebugKeySequence sequence;
    // The second round shows that a completed row resets the sequence, so the same object can
    // match again.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(sequence.advance(row[i]), i == 3) << round << " " << i;
        }
    }
    // A second Backspace breaks the row and does not start a new one.
    for (uint32_t key : {VK_BACK, VK_BACK, VK_HOME, VK_END, VK_DELETE}) {
        EXPECT_FALSE(sequence.advance(key));
    }
    // After the broken row no key is pending, although its last three keys were in the right
    // order.
    EXPECT_EQ(sequence.index(), -1);
}

} // namespace
