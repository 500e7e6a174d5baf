/*
 * Exercises the key and value store behind Setup: the defaults of a new file, typed reads and
 * writes, blobs, batches with their listeners, and export and import. The fixture opens the shared
 * instance on a fresh file and registers a listener that records what it is told. Many checks read
 * the file through the SQLite shell instead of through Setup, so they see what really reached the
 * table. Direct writes go through the SetupDatabase, while a SetupBatch groups writes and reports
 * the changed groups on commit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/SqliteShell.h"
#include "appdata/DatabaseException.h"
#include "appdata/ISetupListener.h"
#include "appdata/Setup.h"
#include "appdata/SetupDefaults.h"
#include "appdata/SetupKeys.h"
#include "support/DebugCapture.h"
#include "support/TempDir.h"

namespace {
// Keeps one entry per notification, so the size of calls counts the notifications and each entry
// is the group mask that was passed.
class RecordingListener : public ISetupListener {
public:
    void onSetupChanged(int32_t groups) override { calls.push_back(groups); }
    std::vector<int32_t> calls;
};

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("setup.db");
        setup->open(path);
        setup->addListener(&listener);
    }
    void TearDown() override {
        // The store outlives the fixture and was given a pointer to a member of it, so the
        // listener must be taken out before the fixture is destroyed.
        setup->removeListener(&listener);
        setup->close();
    }
    // The answer ends in a newline. A missing key gives an empty string, which differs from the
    // lone newline of an empty stored value. The key is pasted into the statement, so it must not
    // contain a quote.
    std::string value(const char* key) {
        return sqliteShell(path, std::string("SELECT value FROM setup WHERE key='") + key + "';");
    }

    TempDir dir;
    std::string path;
    ::Setup* setup = ::Setup::getInstance();
    RecordingListener listener;
};
} // namespace

TEST_F(SetupTest, ANewFileReceivesEveryDefaultOnce) {
    // NOCASE on the key makes both lookups and the UNIQUE rule ignore case. The value column has
    // no declared type, so a row keeps the type it was written with, as the typeof check below
    // relies on.
    EXPECT_EQ(sqliteShell(path, ".schema"),
              "CREATE TABLE setup(key text NOT NULL COLLATE NOCASE,value NOT NULL DEFAULT '',UNIQUE(key));\n"
              "CREATE UNIQUE INDEX setup_idx ON setup(key);\n");
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM setup;"), "31\n");
    // Rows get rising rowids as they are inserted, so this order shows that the three marker rows
    // are written first. 4915331 is 0x4B0083, the number the import test expects to survive.
    EXPECT_EQ(sqliteShell(path, "SELECT key, value, typeof(value) FROM setup ORDER BY rowid LIMIT 3;"),
              "Magic|4915331|integer\nVersion|1.0.0|text\nInitialized|1|integer\n");
    struct Case {
        const char* key;
        const char* stored;
    };
    const Case cases[] = {{kSetupCipherKey, "quzib"},     {kSetupLanguage, "1033"},
                          {kSetupDateFormat, "0"},        {kSetupOsdVisibilityMask, "-1"},
                          {kSetupCallbackPort, "10110"},  {kSetupCallbackAutoRunnable, "0"},
                          {kSetupSitePanelVisible, "0"},  {kSetupShowAddressTreeSite, "1"},
                          {kSetupSequenceDuration, "10"}, {kSetupVideoDrawMode, "1"},
                          {kSetupOaktPassword, "!vardomile!"}};
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.key), std::string(c.stored) + "\n") << c.key;
    }
    {
        // The block ends the batch before the store is closed below.
        SetupBatch batch(*setup);
        batch.database().setInt(kSetupAudioVolume, 77);
        batch.commit(kSetupGroupAudio);
    }
    setup->close();
    setup->open(path);
    // 77 rather than the default 50, together with the unchanged row count, shows that opening an
    // existing file does not write the defaults over it.
    EXPECT_EQ(setup->getInt(kSetupAudioVolume, 50), 77);
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM setup;"), "31\n");
}

TEST_F(SetupTest, EditionDefaultsAreWrittenIntoANewFile) {
    setup->close();
    // The defaults are static and are read while a new file is being filled, so they must be set
    // before the open.
    SetupDefaults::set(1041, 2, 1, true);
    setup->open(dir.file("larch.db"));
    // Put back before the checks, so later tests get the usual defaults and the values read below
    // can't come from the changed ones.
    SetupDefaults::set(1033, 0, 0, false);
    EXPECT_EQ(setup->getInt(kSetupLanguage, 1033), 1041);
    EXPECT_EQ(setup->getInt(kSetupDateFormat, 0), 2);
    EXPECT_EQ(setup->getInt(kSetupTimeFormat, 0), 1);
    EXPECT_TRUE(setup->getBool(kSetupSitePanelVisible, false));
}

TEST_F(SetupTest, ReadersInsertMissingKeysAndKeysIgnoreCase) {
    sqliteShell(path, "DELETE FROM setup WHERE key='app/AudioVolume';");
    // Reading a missing key also stores the fallback. The first read writes 50, so the later read
    // with fallback 20 still answers 50.
    EXPECT_EQ(setup->getInt(kSetupAudioVolume, 50), 50);
    EXPECT_EQ(value(kSetupAudioVolume), "50\n");
    EXPECT_EQ(setup->getInt(kSetupAudioVolume, 20), 50);
    EXPECT_EQ(setup->getText("New/Text", "O'Brien 100%"), "O'Brien 100%");
    EXPECT_EQ(setup->getText("NEW/TEXT", "x"), "O'Brien 100%");
    // The row display/Font already exists with 0, so the other spelling finds it and the fallback
    // 9 is not used.
    EXPECT_EQ(setup->getInt("DISPLAY/FONT", 9), 0);
    SetupDatabase& db = setup->database();
    db.setInt("DISPLAY/FONT", 3);
    EXPECT_EQ(setup->getInt(kSetupFont, 0), 3);
    // LIKE ignores the case of ASCII letters in SQLite, so a second row under the other spelling
    // would be counted here.
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM setup WHERE key LIKE 'display/font';"), "1\n");
}

TEST_F(SetupTest, SetsInsertsAndRemoves) {
    SetupDatabase& db = setup->database();
    // setInt inserts a missing key and updates an existing one, so callers need not check first.
    db.setInt("x/Missing", 5);
    EXPECT_EQ(value("x/Missing"), "5\n");
    db.setInt("x/Missing", 6);
    EXPECT_EQ(value("x/Missing"), "6\n");
    // The last argument of the insert calls decides what happens to an existing row: with false
    // the 7 is dropped and 6 stays, with true the 8 replaces it.
    db.insertInt("x/Missing", 7, false);
    EXPECT_EQ(value("x/Missing"), "6\n");
    db.insertInt("x/Missing", 8, true);
    EXPECT_EQ(value("x/Missing"), "8\n");
    // The quote and the statement inside the text must come back as plain data, not be run as SQL.
    db.setText("x/Text", "'; DROP TABLE setup; --");
    EXPECT_EQ(value("x/Text"), "'; DROP TABLE setup; --\n");
    db.insertText("x/Text", "kept?", false);
    EXPECT_EQ(db.getText("x/Text", ""), "'; DROP TABLE setup; --");
    db.setBool("x/Bool", true);
    EXPECT_TRUE(db.getBool("x/Bool", false));
    EXPECT_TRUE(db.trySetInt("x/Missing", 9));
    // Leaving an existing row alone counts as success: the call answers true, yet the 9 stays and
    // the 1 is not written.
    EXPECT_TRUE(db.tryInsertInt("x/Missing", 1, false));
    EXPECT_EQ(db.getInt("x/Missing", 0), 9);
    db.remove("x/Missing");
    EXPECT_EQ(value("x/Missing"), "");
    // The key is already gone, and removing an absent key is no failure either.
    EXPECT_TRUE(db.tryRemove("x/Missing"));
}

TEST_F(SetupTest, BlobsCopyWhatFitsAndReportTheirLength) {
    SetupDatabase& db = setup->database();
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    db.setBlob("x/Blob", ten, 10);
    uint8_t four[4] = {};
    // size goes in as the room in the buffer and comes out as the stored length. With room for 4
    // and 10 bytes stored, the first 4 are copied and size becomes 10, which tells the caller that
    // the copy was cut.
    int32_t size = 4;
    db.getBlob("x/Blob", four, size);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(std::memcmp(four, ten, 4), 0);
    // For a missing key the buffer's own content acts as the fallback and is stored, here three
    // bytes of 7.
    uint8_t fresh[3] = {7, 7, 7};
    size = 3;
    db.getBlob("x/New", fresh, size);
    EXPECT_EQ(sqliteShell(path, "SELECT hex(value) FROM setup WHERE key='x/New';"), "070707\n");
    db.insertBlob("x/New", ten, 10, false); // kept
    EXPECT_EQ(sqliteShell(path, "SELECT length(value) FROM setup WHERE key='x/New';"), "3\n");
    // Setting replaces the whole blob, so the shorter value leaves nothing of the old third byte.
    EXPECT_TRUE(db.trySetBlob("x/New", ten, 2));
    EXPECT_EQ(sqliteShell(path, "SELECT hex(value) FROM setup WHERE key='x/New';"), "0102\n");
}

TEST_F(SetupTest, ABatchTellsListenersOnceOrUndoesEverything) {
    {
        SetupBatch batch(*setup);
        batch.database().setInt(kSetupFont, 2);
        batch.database().setInt(kSetupLanguage, 1042);
        // Both groups are joined in one mask, so two writes lead to a single notification.
        batch.commit(kSetupGroupDisplay | kSetupGroupLanguage);
    }
    EXPECT_EQ(listener.calls, std::vector<int32_t>{kSetupGroupDisplay | kSetupGroupLanguage});
    EXPECT_EQ(value(kSetupLanguage), "1042\n");

    // The trigger makes SQLite refuse the second write of the next batch, after its first write
    // has already gone through.
    sqliteShell(path, "CREATE TRIGGER refuse BEFORE UPDATE ON setup WHEN NEW.key = 'app/AudioMuted' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    try {
        // The exception leaves this scope before commit is reached, so the batch is destroyed
        // uncommitted. That has to undo the font change to 5 and end the transaction.
        SetupBatch batch(*setup);
        batch.database().setInt(kSetupFont, 5);
        batch.database().setBool(kSetupAudioMuted, true);
        batch.commit(kSetupGroupDisplay);
        FAIL() << "the refused update went through";
    } catch (const DatabaseException& e) {
        EXPECT_STREQ(e.getMessage(), "refused");
    }
    // The one call is from the first batch; an undone batch must not notify.
    EXPECT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(value(kSetupFont), "2\n"); // the whole batch was undone
    EXPECT_FALSE(setup->database().inTransaction());
    // The store is unlocked: another thread can read it.
    std::atomic<int32_t> read{-1};
    // Read from another thread, because a lock that the same thread may take again would not show
    // up as held here. If the lock were still held, the join would not return.
    std::thread reader([&] { read = setup->getInt(kSetupFont, 0); });
    reader.join();
    EXPECT_EQ(read, 2);
}

TEST_F(SetupTest, ExportWritesEverySettingButTheCipherKeyAndTheServicePassword) {
    SetupDatabase& db = setup->database();
    // Both values contain the word secret, so the one LIKE query below would find either of them
    // under whatever key it was exported.
    db.setText(kSetupCipherKey, "local secret");
    db.setText(kSetupOaktPassword, "service secret");
    const std::string target = dir.file("exported.db");
    { SetupDatabase file(target, 0); }
    ASSERT_TRUE(setup->exportTo(target));
    // 29 is the 31 default rows less the two that are held back. It also shows that creating the
    // target wrote no defaults into it, which would have clashed with the export.
    EXPECT_EQ(sqliteShell(target, "SELECT COUNT(*) FROM setup;"), "29\n");
    EXPECT_EQ(sqliteShell(target, "SELECT COUNT(*) FROM setup WHERE key LIKE '%cipher%';"), "0\n");
    EXPECT_EQ(sqliteShell(target, "SELECT COUNT(*) FROM setup WHERE value LIKE '%secret%';"), "0\n");
    EXPECT_FALSE(setup->exportTo(target)); // the keys are there already
    EXPECT_FALSE(setup->exportTo(dir.file("no/folder/x.db")));
}

TEST_F(SetupTest, ImportKeepsMagicVersionTheCipherKeyAndTheServicePassword) {
    const std::string source = dir.file("import.db");
    {
        SetupDatabase file(source, 0);
        file.insertText(kSetupVersion, "9.9", false);
        file.insertInt(kSetupMagic, 1, false);
        file.insertInt("MagicNumber", 1, false);
        // The spelling differs from the store's key on purpose: the 30 must land in the existing
        // volume row.
        file.insertInt("APP/AUDIOVOLUME", 30, false);
        file.insertText(kSetupCipherKey, "foreign", false);
        file.insertText(kSetupOaktPassword, "foreign", false);
        file.insertText("display/VideoDrawMode", "2", false);
    }
    // Import merges into the store: a key that the source lacks keeps its value.
    setup->database().setInt("x/OnlyHere", 4);
    ASSERT_TRUE(setup->importFrom(source));
    EXPECT_EQ(setup->getText(kSetupVersion, ""), "1.0.0");
    EXPECT_EQ(setup->getInt(kSetupMagic, 0), 0x4B0083);
    EXPECT_EQ(setup->getInt(kSetupAudioVolume, 0), 30);
    EXPECT_EQ(setup->getText(kSetupCipherKey, ""), "quzib");
    EXPECT_EQ(setup->getText(kSetupOaktPassword, ""), "!vardomile!");
    EXPECT_EQ(setup->getInt("x/OnlyHere", 0), 4);
    // The extra MagicNumber key of the source is skipped altogether, not added as a new row.
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM setup WHERE key LIKE 'MagicNumber';"), "0\n");
}

TEST_F(SetupTest, ImportOfAFileWithoutSettingsFails) {
    const std::string source = dir.file("other.db");
    sqliteShell(source, "CREATE TABLE other (a);");
    // Must exist before the import runs, so that it catches the message logged by it.
    DebugCapture debug;
    EXPECT_FALSE(setup->importFrom(source));
    EXPECT_TRUE(debug.contains("no such table: db.setup"));
    // db was detached again: a second import can attach it.
    EXPECT_FALSE(setup->importFrom(source));
    // A source that can't be opened throws, while one that opens but has no setup table answers
    // false.
    EXPECT_THROW(setup->importFrom(dir.file("no/folder/x.db")), DatabaseException);
    SetupDatabase plain;
    EXPECT_FALSE(plain.openSetup(source, 0, false)); // holds tables, none of them setup
}
