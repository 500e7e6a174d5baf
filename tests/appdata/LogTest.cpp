/*
 * Checks the loggers against SQLite files: SystemLogger and DebugLogger through their shared
 * instances, and the Logger base through the small EventLogger defined here. The rule tested most
 * closely is the row limit: a new entry pushes out the oldest one, and if the insert fails nothing
 * is deleted. Tests using LogTest open the logs they need and TearDown closes both, while the
 * LoggerTest cases own their logs. Contents are checked in memory and, through sqliteShell, in the
 * file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/SqliteShell.h"
#include "appdata/Database.h"
#include "appdata/DatabaseException.h"
#include "appdata/DebugLogger.h"
#include "appdata/Statement.h"
#include "appdata/Logger.h"
#include "appdata/SystemLogger.h"
#include "support/DebugCapture.h"
#include "support/TempDir.h"

namespace {
class LogTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Both are closed whatever the test opened, so close has to accept a log that is not open.
        systemLog->close();
        debugLog->close();
    }

    // Fills the system log file with rows through a connection of its own, in one transaction.
    void fillSystemLog(int32_t rows) {
        // The log table must exist already, so callers open and close the system log once
        // beforehand. SQLite numbers the rows from 1 in an empty table.
        Database filler;
        filler.open(systemPath, 0, false);
        filler.execute("BEGIN;");
        for (int32_t i = 0; i < rows; ++i) {
            filler.execute("INSERT INTO log (level, date, time, type, message) VALUES (3, 0, 0, 4, 'old');");
        }
        filler.execute("COMMIT;");
    }

    TempDir dir;
    std::string systemPath = dir.file("system.log");
    std::string debugPath = dir.file("debugex.log");
    SystemLogger* systemLog = SystemLogger::getInstance();
    DebugLogger* debugLog = DebugLogger::getInstance();
};
} // namespace

TEST_F(LogTest, TablesAreCreatedWithTheirSchema) {
    systemLog->open(systemPath);
    debugLog->open(debugPath);
    // SQLite returns the statement much as it was written, so even the space before "type" belongs
    // to the expected text.
    EXPECT_EQ(sqliteShell(systemPath, ".schema"),
              "CREATE TABLE log (id INTEGER PRIMARY KEY,level INTEGER NOT NULL,date INTEGER NOT NULL,"
              "time INTEGER NOT NULL, type INTEGER NOT NULL,message TEXT);\n");
    EXPECT_EQ(sqliteShell(debugPath, ".schema"),
              "CREATE TABLE debug_log (id INTEGER PRIMARY KEY,date INTEGER NOT NULL,time INTEGER NOT NULL, "
              "message TEXT);\n");
}

TEST_F(LogTest, EntriesKeepTheirMessagesAndStamps) {
    systemLog->open(systemPath);
    debugLog->open(debugPath);
    const std::string hostile = "100% Café's '; DROP TABLE log; -- %s%d";
    const DateTime before = DateTime::now();
    ASSERT_TRUE(systemLog->log(hostile.c_str(), SystemLog::kLiveStarted));
    // A null message is accepted and reads back as an empty string.
    ASSERT_TRUE(systemLog->log(nullptr, SystemLog::kSetupOpened));
    ASSERT_TRUE(debugLog->log(hostile.c_str()));
    ASSERT_TRUE(debugLog->log(std::string(3000, 'x').c_str())); // long lines are kept whole
    // After the reopen the entries come from the files, which shows that text and stamps were
    // stored.
    systemLog->close();
    debugLog->close();
    systemLog->open(systemPath);
    debugLog->open(debugPath);
    ASSERT_EQ(systemLog->records().size(), 2u);
    // Records are keyed by row id, which starts at 1 in a new table.
    const SystemLog& first = *systemLog->records().at(1);
    EXPECT_EQ(first.getMessage(), hostile);
    EXPECT_EQ(first.getLevel(), 3);
    EXPECT_EQ(first.getType(), 47);
    EXPECT_EQ(first.getDateTime().getDate().getWord(), before.getDate().getWord());
    EXPECT_EQ(static_cast<uint32_t>(first.getDateTime().getTime().getZone()),
              static_cast<uint32_t>(before.getTime().getZone()));
    // The stamp is taken inside log, a little after before was, so up to two seconds of difference
    // are accepted.
    EXPECT_LE(first.getDateTime().secondsBetween(before), 2);
    EXPECT_EQ(systemLog->records().at(2)->getMessage(), "");
    EXPECT_EQ(debugLog->records().at(1)->getMessage(), hostile);
    EXPECT_EQ(debugLog->records().at(2)->getMessage(), std::string(3000, 'x'));
    EXPECT_EQ(sqliteShell(systemPath, "SELECT date, type FROM log WHERE id = 1;"),
              std::to_string(static_cast<int32_t>(before.getDate().getWord())) + "|47\n");
}

TEST_F(LogTest, AtTheLimitTheOldestEntryGoes) {
    systemLog->open(systemPath);
    systemLog->close();
    fillSystemLog(10000);
    systemLog->open(systemPath);
    ASSERT_EQ(systemLog->rowCount(), 10000);
    // The log is exactly full. The new entry becomes row 10001 and row 1 goes, which leaves ids 2
    // to 10001 and the count at 10000.
    ASSERT_TRUE(systemLog->log("new", SystemLog::kLogin));
    EXPECT_EQ(systemLog->rowCount(), 10000);
    EXPECT_EQ(systemLog->records().size(), 10000u);
    EXPECT_EQ(systemLog->records().begin()->first, 2);
    EXPECT_EQ(systemLog->records().rbegin()->first, 10001);
    EXPECT_EQ(systemLog->records().rbegin()->second->getId(), 10001);
    EXPECT_EQ(sqliteShell(systemPath, "SELECT COUNT(*), MIN(id), MAX(id) FROM log;"), "10000|2|10001\n");
}

TEST_F(LogTest, AFailedInsertAtTheLimitDeletesNothing) {
    systemLog->open(systemPath);
    systemLog->close();
    fillSystemLog(10000);
    // The trigger refuses the message 'bad' alone, so the same log can be shown to recover with
    // 'good'.
    sqliteShell(systemPath, "CREATE TRIGGER refuse BEFORE INSERT ON log WHEN NEW.message = 'bad' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    systemLog->open(systemPath);
    DebugCapture debug;
    EXPECT_FALSE(systemLog->log("bad", SystemLog::kLogin));
    EXPECT_TRUE(debug.contains("refused"));
    // Row 1 is still present, so the failed insert cost no old entry.
    EXPECT_EQ(sqliteShell(systemPath, "SELECT COUNT(*), MIN(id) FROM log;"), "10000|1\n");
    EXPECT_EQ(systemLog->records().begin()->first, 1);
    ASSERT_TRUE(systemLog->log("good", SystemLog::kLogin));
    // This time the insert went through and row 1 made way. It also shows that the failure left no
    // transaction open.
    EXPECT_EQ(sqliteShell(systemPath, "SELECT COUNT(*), MIN(id) FROM log;"), "10000|2\n");
}

TEST_F(LogTest, WritingBeforeOpenFails) {
    DebugCapture debug;
    // log turns the database error into a false result and a debug message, so callers need not
    // catch anything.
    EXPECT_FALSE(debugLog->log("nowhere"));
    EXPECT_TRUE(debug.contains("DatabaseException"));
    EXPECT_TRUE(debugLog->records().empty());
}

namespace {
struct Event : public ILoggable {
    void readRow(RowSet&) override {}
    std::string text;
};

// The smallest concrete Logger: it supplies the table, the insert statement and the binding, while
// counting, trimming and notifying are left to the base.
class EventLogger : public Logger {
public:
    explicit EventLogger(int32_t limit) : Logger(limit) {}

protected:
    void createTable() override {
        database().execute("CREATE TABLE logs (id INTEGER PRIMARY KEY, message TEXT);");
    }
    const char* insertStatement() const override { return "INSERT INTO logs (message) VALUES (?);"; }
    void bindInsert(Statement& insert, const ILoggable& record) override {
        // SQLite numbers parameters from 1, and this is the single question mark of
        // insertStatement. The cast requires that only Event records are passed to add.
        insert.bindText(1, static_cast<const Event&>(record).text.c_str());
    }
};
} // namespace

TEST(LoggerTest, TrimsAtItsLimitAndTellsWatchers) {
    TempDir dir;
    const std::string path = dir.file("callback.log");
    EventLogger log(3);
    log.open(path);
    EXPECT_EQ(log.rowCount(), 0);
    LogWatcher watcher;
    log.addWatcher(&watcher);
    Event event;
    // Five entries against a limit of 3 leave the last three. One Event is reused, so add has to
    // write its text during the call.
    for (const char* text : {"a", "b", "c", "d's", "e%"}) {
        event.text = text;
        log.add(event);
    }
    EXPECT_TRUE(watcher.updated);
    EXPECT_EQ(log.rowCount(), 3);
    EXPECT_EQ(sqliteShell(path, "SELECT message FROM logs ORDER BY id;"), "c\nd's\ne%\n");
    log.close();

    EventLogger again(3);
    again.open(path);
    // The count comes from the file: this is a new object that has added nothing itself.
    EXPECT_EQ(again.rowCount(), 3);
    again.addWatcher(&watcher);
    watcher.updated = false;
    sqliteShell(path,
                "CREATE TRIGGER refuse BEFORE INSERT ON logs BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Unlike SystemLogger::log, add on the base lets the exception reach the caller. The watcher
    // is not told and the count stays at 3.
    EXPECT_THROW(again.add(event), DatabaseException);
    EXPECT_FALSE(watcher.updated);
    EXPECT_EQ(again.rowCount(), 3);
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM logs;"), "3\n"); // the trim was rolled back

    again.clear();
    EXPECT_TRUE(watcher.updated);
    EXPECT_EQ(again.rowCount(), 0);
    // The trigger is missing from the schema because SQLite drops triggers together with their
    // table. Hence clear made the table anew, and the add below succeeds.
    EXPECT_EQ(sqliteShell(path, ".schema"), "CREATE TABLE logs (id INTEGER PRIMARY KEY, message TEXT);\n");
    again.add(event);
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*) FROM logs;"), "1\n");
}

// A reader holding the new file while the log makes its table: the open fails and leaves the log closed,
// so that the next open makes the table and nothing written afterwards is lost.
TEST(LoggerTest, AnOpenThatCannotMakeTheTableLeavesTheLogClosed) {
    TempDir dir;
    const std::string path = dir.file("callback.log");
    Database reader;
    reader.open(path, 0, false);
    // BEGIN alone takes no lock in SQLite. The SELECT acquires the shared lock, which is then held
    // until COMMIT.
    reader.execute("BEGIN; SELECT count(*) FROM sqlite_master;");
    EventLogger log(10);
    EXPECT_THROW(log.open(path), DatabaseException);
    EXPECT_FALSE(log.database().isOpen());
    reader.execute("COMMIT;");
    reader.close();
    // The same object can be opened again once the reader has let go, and this time it makes its
    // table.
    log.open(path);
    Event event;
    event.text = "kept";
    log.add(event);
    EXPECT_EQ(sqliteShell(path, "SELECT message FROM logs;"), "kept\n");
}
