/*
 * Follows an application database into a backup file and back: save writes a header and a
 * scrambled body, load checks the file and writes a pending database, and installPending puts that
 * one in the old one's place. Every test makes its databases with sqliteShell in a TempDir of its
 * own. Bad input is cut from a saved file, built with writeWithHeader or written straight into the
 * pending file. The tests look at what is left on disk as well as at the result, since a refused
 * step must leave no target behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/SqliteShell.h"
#include "appdata/AppDataFile.h"
#include "appdata/StoredSecrets.h"
#include "support/TempDir.h"

namespace {
// Binary mode keeps the bytes as they are stored. A file that cannot be opened reads as an empty
// string, so a test that cares about the difference asks for its existence.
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
    // The 73 bytes are 8 of magic, 64 of password digest and a zero at offset 72; the scrambled
    // body is as long as the database itself.
    ASSERT_EQ(saved.size(), 73 + std::filesystem::file_size(appDb));
    EXPECT_EQ(saved.substr(0, 8), "EdbMagic");
    EXPECT_EQ(saved.substr(8, 64), passwordDigest("s3cret"));
    EXPECT_EQ(saved[72], '\0');
    EXPECT_EQ(saved.find("SQLite format"), std::string::npos); // scrambled

    const std::string pending = dir.file("app.sdb");
    // The wrong password comes first, so that the check for a missing pending file means
    // something: the right password then writes to the same path.
    EXPECT_EQ(AppDataFile::load(file, "wrong", pending, appDb), AppDataFile::Result::InvalidPassword);
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_EQ(AppDataFile::load(file, "s3cret", pending, appDb), AppDataFile::Result::Loaded);
    EXPECT_EQ(contents(pending), contents(appDb));

    // The rows are deleted after the load, so finding Lobby again shows that the pending copy has
    // replaced the database.
    sqliteShell(appDb, "DELETE FROM sites;");
    ASSERT_TRUE(AppDataFile::installPending(pending, appDb));
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_EQ(sqliteShell(appDb, "SELECT name FROM sites;"), "Lobby\n");
    // The first install used the pending file up, so a second one has nothing to install and says
    // so.
    EXPECT_FALSE(AppDataFile::installPending(pending, appDb));
}

TEST(AppDataFileTest, FilesWithoutPasswordOrWithoutHeader) {
    TempDir dir;
    const std::string appDb = dir.file("app.db");
    sqliteShell(appDb, "CREATE TABLE t (a);");
    const std::string file = dir.file("open.sdb");
    ASSERT_TRUE(AppDataFile::save(file, appDb, ""));
    EXPECT_EQ(AppDataFile::load(file, "", dir.file("app.sdb"), appDb), AppDataFile::Result::Loaded);

    const std::string shortFile = dir.file("short.sdb");
    // 72 bytes are one short of the header, and that one byte is enough to make the format
    // invalid.
    std::ofstream(shortFile, std::ios::binary) << contents(file).substr(0, 72);
    EXPECT_EQ(AppDataFile::load(shortFile, "", dir.file("x.sdb"), appDb), AppDataFile::Result::InvalidFileFormat);
    const std::string foreign = dir.file("foreign.sdb");
    // The eighth byte of the magic alone differs; the digest and the body are those of a file that
    // loads.
    std::ofstream(foreign, std::ios::binary) << "EdbMagiX" << contents(file).substr(8);
    EXPECT_EQ(AppDataFile::load(foreign, "", dir.file("x.sdb"), appDb), AppDataFile::Result::InvalidFileFormat);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.sdb")));
    // A file that is not there is Failed, kept apart from InvalidFileFormat, which tells of
    // content that was read and refused.
    EXPECT_EQ(AppDataFile::load(dir.file("missing.sdb"), "", dir.file("x.sdb"), appDb), AppDataFile::Result::Failed);
    EXPECT_FALSE(AppDataFile::save(dir.file("y.sdb"), dir.file("missing.db"), ""));
    EXPECT_FALSE(std::filesystem::exists(dir.file("y.sdb")));
}

namespace {
// An application-data file with a good header for the password and the given body, scrambled.
void writeWithHeader(const std::string& path, const std::string& body, const std::string& password) {
    std::string bytes = "EdbMagic" + passwordDigest(password);
    // Magic and digest fill 72 bytes; the resize adds the rest of the header as zeros.
    bytes.resize(AppDataFile::kHeaderSize, '\0');
    for (const char c : body) {
        // XOR with one fixed value undoes itself, so the same step that scrambles a byte also
        // restores it.
        bytes.push_back(static_cast<char>(c ^ AppDataFile::kScramble));
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

// The tables and columns of the database in use, which a carried database has to offer as well.
const char* kProgramTables = "CREATE TABLE sites (id TEXT PRIMARY KEY, name TEXT, groupId TEXT);"
                             "CREATE TABLE users (id TEXT PRIMARY KEY, name TEXT, authority INTEGER);";
} // namespace

// Only a sound database with the tables in use and their columns is written; the rest is refused whole.
TEST(AppDataFileTest, ACarriedDatabaseMustBeSoundAndHoldTheTablesInUse) {
    TempDir dir;
    const std::string appDb = dir.file("app.db");
    sqliteShell(appDb, kProgramTables);
    // Differs from the tables in use by one column, sites.groupId.
    const std::string lacking = dir.file("lacking.db");
    sqliteShell(lacking, "CREATE TABLE sites (id TEXT PRIMARY KEY, name TEXT);"
                         "CREATE TABLE users (id TEXT PRIMARY KEY, name TEXT, authority INTEGER);");
    const std::string sound = dir.file("sound.db");
    sqliteShell(sound, std::string(kProgramTables) + "CREATE TABLE extra (a);");
    std::string damaged = contents(sound);
    // Overwrites bytes 100 to 299 and keeps the length. SQLite's own file header is the first 100
    // bytes and stays whole, so a look at that header alone would not find the damage.
    damaged.replace(100, 200, std::string(200, '\x7f'));
    const struct {
        const char* name;
        std::string body;
        AppDataFile::Result result;
    } cases[] = {
        {"garbage behind a good header", std::string(4096, 'g'), AppDataFile::Result::InvalidFileFormat},
        {"an empty body", "", AppDataFile::Result::InvalidFileFormat},
        {"a damaged database", damaged, AppDataFile::Result::InvalidFileFormat},
        {"a column missing", contents(lacking), AppDataFile::Result::InvalidFileFormat},
        {"the tables in use and one more", contents(sound), AppDataFile::Result::Loaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("carried.sdb");
        const std::string target = dir.file("app.sdb");
        writeWithHeader(file, c.body, "pw");
        EXPECT_EQ(AppDataFile::load(file, "pw", target, appDb), c.result);
        EXPECT_EQ(std::filesystem::exists(target), c.result == AppDataFile::Result::Loaded);
        EXPECT_FALSE(std::filesystem::exists(target + ".partial"));
        // The cases share one target name; a file left by a loaded case would make the existence
        // check of a later refused case fail.
        std::filesystem::remove(target);
    }
}

TEST(AppDataFileTest, APendingDatabaseThatIsNotSoundIsPutAsideAndTheOldOneStays) {
    TempDir dir;
    const std::string appDb = dir.file("app.db");
    sqliteShell(appDb, std::string(kProgramTables) + "INSERT INTO users VALUES ('1', 'Administrator', -1);");
    const std::string before = contents(appDb);
    const std::string pending = dir.file("app.sdb");
    std::ofstream(pending, std::ios::binary) << std::string(2048, 'x');
    EXPECT_FALSE(AppDataFile::installPending(pending, appDb));
    EXPECT_EQ(contents(appDb), before);
    EXPECT_FALSE(std::filesystem::exists(pending));
    // The refused bytes are kept unchanged under the rejected name, and the pending name is free
    // again, so the next install does not meet them.
    EXPECT_EQ(contents(AppDataFile::rejectedPath(pending)), std::string(2048, 'x'));
}

// A save that cannot complete keeps the old file and leaves nothing beside it.
TEST(AppDataFileTest, AFailedSaveKeepsTheOldFile) {
    TempDir dir;
    const std::string appDb = dir.file("app.db");
    sqliteShell(appDb, kProgramTables);
    const std::string file = dir.file("kept.sdb");
    std::ofstream(file, std::ios::binary) << "old";
    EXPECT_FALSE(AppDataFile::save(file, dir.file("missing.db"), "pw"));
    EXPECT_EQ(contents(file), "old");
    EXPECT_FALSE(std::filesystem::exists(file + ".partial"));
    ASSERT_TRUE(AppDataFile::save(file, appDb, "pw"));
    // The size leaves no room for the three old bytes: a save that succeeds replaces the file and
    // does not add to it.
    EXPECT_EQ(contents(file).size(), 73 + std::filesystem::file_size(appDb));
}
