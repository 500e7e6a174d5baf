#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/SqliteShell.h"
#include "appdata/AppDataFile.h"
#include "appdata/StoredSecrets.h"
#include "support/TempDir.h"

namespace {
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(AppDataFileTest, SavedDatabaseLoadsBackWithItsPassword) {
    TempDir dir;
    const std::string appDb = dir.file("app.db");
    sqliteShell(
        appDb,
        "CREATE TABLE sites (id TEXT PRIMARY KEY, name TEXT); INSERT INTO sites VALUES ('a', 'Lobby');");
    const std::string file = dir.file("backup.sdb");
    ASSERT_TRUE(AppDataFile::save(file, appDb, "s3cret"));
    const std::string saved = contents(file);
    ASSERT_EQ(saved.size(), 73 + std::filesystem::file_size(appDb));
    EXPECT_EQ(saved.substr(0, 8), "EdbMagic");
    EXPECT_EQ(saved.substr(8, 64), passwordDigest("s3cret"));
    EXPECT_EQ(saved[72], '\0');
    EXPECT_EQ(saved.find("SQLite format"), std::string::npos); // scrambled

    const std::string pending = dir.file("app.sdb");
    EXPECT_EQ(AppDataFile::load(file, "wrong", pending), AppDataFile::Result::InvalidPassword);
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_EQ(AppDataFile::load(file, "s3cret", pending), AppDataFile::Result::Loaded);
    EXPECT_EQ(contents(pending), contents(appDb));

    sqliteShell(appDb, "DELETE FROM sites;");
    ASSERT_TRUE(AppDataFile::installPending(pending, appDb));
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_EQ(sqliteShell(appDb, "SELECT name FROM sites;"), "Lobby\n");
    EXPECT_FALSE(AppDataFile::installPending(pending, appDb));
}

TEST(AppDataFileTest, FilesWithoutPasswordOrWithoutHeader) {
    TempDir dir;
    const std::string appDb = dir.file("app.db");
    sqliteShell(appDb, "CREATE TABLE t (a);");
    const std::string file = dir.file("open.sdb");
    ASSERT_TRUE(AppDataFile::save(file, appDb, ""));
    EXPECT_EQ(AppDataFile::load(file, "", dir.file("app.sdb")), AppDataFile::Result::Loaded);

    const std::string shortFile = dir.file("short.sdb");
    std::ofstream(shortFile, std::ios::binary) << contents(file).substr(0, 72);
    EXPECT_EQ(AppDataFile::load(shortFile, "", dir.file("x.sdb")), AppDataFile::Result::InvalidFileFormat);
    const std::string foreign = dir.file("foreign.sdb");
    std::ofstream(foreign, std::ios::binary) << "EdbMagiX" << contents(file).substr(8);
    EXPECT_EQ(AppDataFile::load(foreign, "", dir.file("x.sdb")), AppDataFile::Result::InvalidFileFormat);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.sdb")));
    EXPECT_EQ(AppDataFile::load(dir.file("missing.sdb"), "", dir.file("x.sdb")), AppDataFile::Result::Failed);
    EXPECT_FALSE(AppDataFile::save(dir.file("y.sdb"), dir.file("missing.db"), ""));
    EXPECT_FALSE(std::filesystem::exists(dir.file("y.sdb")));
}
