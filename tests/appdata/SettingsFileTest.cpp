/*
 * Exercises exporting the settings store to a separate SQLite file and importing such a file back.
 * The fixture opens a store in its own temporary folder on the shared Setup instance, and
 * exportedWith saves a copy and changes a row in it behind the store's back through the SQLite
 * shell. The import then has to take the copy or refuse it as a whole, which the tests judge by
 * reading settings and by comparing the store's file as bytes. The last tests cover replacing an
 * existing export and the limits applied when a stored value is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SetupLimits.h"
#include "appdata/SettingsFile.h"
#include "support/SqliteShell.h"
#include "support/TempDir.h"

namespace {
// Binary mode keeps the bytes as they are on disk, with no newline translation. A file that can't
// be opened gives an empty string.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("setup.db");
        setup.open(path);
    }
    // Setup is one shared instance, so it must be closed here before the next test opens its own
    // file. TearDown also runs before dir is destroyed.
    void TearDown() override { setup.close(); }

    // An exported file of the store with one row changed by the statement.
    std::string exportedWith(const std::string& name, const std::string& change) {
        const std::string file = dir.file(name);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(SettingsFile::save(setup, file));
        if (!change.empty()) {
            sqliteShell(file, change);
        }
        return file;
    }

    TempDir dir;
    std::string path;
    ::Setup& setup = *::Setup::getInstance();
};
} // namespace

TEST_F(SettingsFileTest, AFileWithinTheLimitsLoads) {
    const std::string file = exportedWith(
        "good.db", "UPDATE setup SET value = 30 WHERE key = 'system/EventPopupDuration';"
                   "UPDATE setup SET value = 0 WHERE key = 'system/LiveReconnectable';");
    EXPECT_TRUE(SettingsFile::load(setup, file));
    // The fallbacks 0 and true differ from the imported 30 and false, so a read that merely
    // answered its fallback would fail.
    EXPECT_EQ(setup.getInt(kSetupEventPopupDuration, 0), 30);
    EXPECT_FALSE(setup.getBool(kSetupLiveReconnectable, true));
}

// Any refused file leaves the store's file as it was, byte for byte.
TEST_F(SettingsFileTest, AForeignDamagedOrOutOfLimitsFileIsRefusedWhole) {
    const std::string foreign = dir.file("foreign.db");
    std::ofstream(foreign, std::ios::binary) << std::string(4096, 'f');
    const std::string otherTable = dir.file("other.db");
    sqliteShell(otherTable, "CREATE TABLE sites (id TEXT);");
    const std::string damaged = exportedWith("damaged.db", "");
    {
        std::string bytes = contents(damaged);
        // SQLite's file header takes the first 100 bytes. Overwriting bytes 100 to 399 leaves it
        // intact, so the file still looks like a database and the damage shows only in the page
        // content behind it.
        bytes.replace(100, 300, std::string(300, '\x55'));
        std::ofstream(damaged, std::ios::binary) << bytes;
    }
    // The upper-case key in huge.db matches its row because the key column ignores case. If it
    // matched nothing, that file would stay valid and the loop below would fail.
    const std::string cases[] = {
        foreign,
        otherTable,
        damaged,
        dir.file("missing.db"),
        exportedWith("text.db", "UPDATE setup SET value = 'abc' WHERE key = 'display/DateTimeFontSize';"),
        exportedWith("zero.db", "UPDATE setup SET value = 0 WHERE key = 'system/EventPopupDuration';"),
        exportedWith("huge.db", "UPDATE setup SET value = 99999 WHERE key = 'SYSTEM/EventPopupDuration';"),
        exportedWith("position.db", "UPDATE setup SET value = 99 WHERE key = 'display/DateTimePosition';"),
        exportedWith("truth.db", "UPDATE setup SET value = 2 WHERE key = 'display/AspectRatio';"),
        exportedWith("real.db", "UPDATE setup SET value = 1.5 WHERE key = 'display/TreeFontSize';"),
    };
    // Changed values in the store that the refused imports must not touch.
    setup.database().setInt(kSetupEventPopupDuration, 77);
    // Taken after the write of 77 and after the exports above, so any later difference comes from
    // the loop.
    const std::string before = contents(path);
    for (const std::string& file : cases) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(SettingsFile::isAcceptable(file));
        EXPECT_FALSE(SettingsFile::load(setup, file));
        EXPECT_EQ(contents(path), before);
    }
    EXPECT_EQ(setup.getInt(kSetupEventPopupDuration, 0), 77);
}

TEST_F(SettingsFileTest, ASaveReplacesTheOldFileOnlyWhenComplete) {
    const std::string file = dir.file("saved.db");
    // The old content is no database, so a save can't succeed by adding rows to it.
    std::ofstream(file, std::ios::binary) << "old";
    ASSERT_TRUE(SettingsFile::save(setup, file));
    EXPECT_EQ(sqliteShell(file, "SELECT value FROM setup WHERE key = 'system/EventPopupDuration';"), "10\n");
    EXPECT_FALSE(std::filesystem::exists(SettingsFile::partialPath(file)));
    // A folder in the way of the partial file: the save fails and the file stays.
    std::filesystem::create_directory(SettingsFile::partialPath(file));
    // The inner folder makes the blocking folder non-empty, so a plain remove can't clear it out
    // of the way.
    std::filesystem::create_directory(SettingsFile::partialPath(file) + "/held");
    const std::string saved = contents(file);
    EXPECT_FALSE(SettingsFile::save(setup, file));
    EXPECT_EQ(contents(file), saved);
}

// A stored value outside its limits reads as the key's default.
TEST_F(SettingsFileTest, LimitedReadsFallBackToTheDefault) {
    setup.database().setInt(kSetupDateTimePosition, 7);
    setup.database().setInt(kSetupEventPopupDuration, 3600);
    setup.database().setInt(kSetupTitleFontSize, 5);
    EXPECT_EQ(readLimited(setup, kSetupDateTimePosition), 4);
    EXPECT_EQ(readLimited(setup, kSetupEventPopupDuration), 3600);
    EXPECT_EQ(readLimited(setup, kSetupTitleFontSize), 12);
    // The limits are found without regard to case as well: the stored 7 again reads as 4.
    EXPECT_EQ(readLimited(setup, "display/datetimeposition"), 4);
}
