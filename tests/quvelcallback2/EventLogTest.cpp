/*
 * Checks the event log from both ends: CallbackLogger writes the rows, and LogReader or a separate
 * SQLite shell reads them back. Each test starts on an empty file, so row ids begin at 1 and match
 * the numbers given to sampleEvent, which lets pages be checked by their first and last number. A
 * LogReader remembers its query and place between calls, so the order of the paging calls matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "EventLogFixture.h"
#include "appdata/DatabaseException.h"
#include "quvelcallback2/EventTypes.h"
#include "quvelcallback2/logging/ArrayLogContainer.h"
#include "quvelcallback2/logging/LogReader.h"
#include "quvelcallback2/logging/LogUpdatedException.h"
#include "support/SqliteShell.h"
#include "support/TempDir.h"

namespace {
using Page = ArrayLogContainer<CallbackLog, 1000>;

// Hands the events over in a single write, numbered from first to first + count - 1.
void writeEvents(CallbackLogger& log, int32_t first, int32_t count) {
    std::vector<CallbackLog> events;
    for (int32_t i = 0; i < count; ++i) {
        events.push_back(sampleEvent(first + i));
    }
    log.write(events);
}

// Names a page by its first and last event number. sampleEvent stores number + 1 as the event ID,
// so 1 is taken off again. The count must be at least 1, or the last index would be -1.
std::string idsOf(const Page& page, int32_t count) {
    return std::to_string(page[0].eventID - 1) + ".." + std::to_string(page[count - 1].eventID - 1);
}
} // namespace

TEST(EventLogTest, ANewFileGetsTheTableAndItsIndex) {
    TempDir dir;
    CallbackLogger& log = eventLogAt(dir.file("callback.log"));
    EXPECT_EQ(log.rowCount(), 0);
    // The whole schema is compared, so a change to any column shows up here. SQLite itself adds
    // sqlite_sequence for the AUTOINCREMENT key.
    EXPECT_EQ(
        sqliteShell(dir.file("callback.log"), ".schema"),
        "CREATE TABLE logs (id INTEGER PRIMARY KEY AUTOINCREMENT,dvrName TEXT,fromIP TEXT,date INTEGER NOT "
        "NULL,time INTEGER NOT NULL,eventType INTEGER NOT NULL,eventID INTEGER NOT NULL,eventName "
        "TEXT,eventTitle TEXT,channel INTEGER NOT NULL,siteAddress TEXT,sitePort INTEGER NO "
        "NULL,siteMACAddress TEXT);\n"
        "CREATE TABLE sqlite_sequence(name,seq);\n"
        "CREATE UNIQUE INDEX logs_idx ON logs(id);\n");
    // "INTEGER NO" is the port's type: that column alone takes NULL.
    EXPECT_EQ(sqliteShell(dir.file("callback.log"),
                          "SELECT name, type, \"notnull\" FROM pragma_table_info('logs') WHERE name IN "
                          "('sitePort', 'channel');"),
              "channel|INTEGER|1\nsitePort|INTEGER NO|0\n");
}

TEST(EventLogTest, StoresEveryFieldAsDataAndReadsItBack) {
    TempDir dir;
    CallbackLogger& log = eventLogAt(dir.file("callback.log"));
    CallbackLog event = sampleEvent(7);
    // The quote and the SQL after it would end the statement's text if the value were pasted into
    // it; the percent signs would be taken as formats, and \xFF is not valid UTF-8. All must come
    // back byte for byte.
    event.eventTitle = "O'Neil's door'); DROP TABLE logs; --";
    event.dvrName = "%s%q\xFF";
    log.add(event);
    // Date and time are stored as packed integers: 2018 * 65536 + 2 * 256 + 21 = 132252181, and 10
    // * 65536 + 25 * 256 + 10 = 661770. The event name, which sampleEvent does not set, is stored
    // as empty text and not as NULL.
    EXPECT_EQ(sqliteShell(
                  dir.file("callback.log"),
                  "SELECT id, dvrName, fromIP, date, time, eventType, eventID, typeof(eventName), "
                  "length(eventName), eventTitle, channel, siteAddress, sitePort, siteMACAddress FROM logs;"),
              "1|%s%q\xFF|127.0.0.1|132252181|661770|7|8|text|0|O'Neil's door'); DROP TABLE logs; "
              "--|7|10.0.0.20|10101|00:11:22:33:44:55\n");

    Page page;
    LogReader reader;
    // The count goes in as the number of rows wanted and comes back as the number read, so it is
    // set again before a new page is asked for.
    int32_t count = Page::kCapacity;
    // The result tells whether more rows follow; a null condition selects every row.
    EXPECT_FALSE(reader.query(&log, page, count, false, nullptr, true));
    ASSERT_EQ(count, 1);
    const CallbackLog& read = page[0];
    EXPECT_EQ(read.dvrName, event.dvrName);
    EXPECT_EQ(read.fromIP, event.fromIP);
    EXPECT_EQ(read.dateTime, event.dateTime);
    EXPECT_EQ(read.eventType, 7);
    EXPECT_EQ(read.eventID, 8);
    EXPECT_EQ(read.eventTitle, event.eventTitle);
    EXPECT_EQ(read.channel, 7);
    EXPECT_EQ(read.siteAddress, "10.0.0.20");
    EXPECT_EQ(read.sitePort, 10101);
    EXPECT_EQ(read.siteMACAddress, "00:11:22:33:44:55");
}

TEST(EventLogTest, AnExistingFileKeepsItsRowsAndCount) {
    TempDir dir;
    const std::string path = dir.file("callback.log");
    CallbackLogger& log = eventLogAt(path);
    writeEvents(log, 1, 3);
    // Opening the same path again must count the rows already there, as the row limit depends on
    // that count.
    log.close();
    log.open(path);
    EXPECT_EQ(log.rowCount(), 3);
    log.add(sampleEvent(4));
    EXPECT_EQ(log.rowCount(), 4);
    EXPECT_EQ(sqliteShell(path, "SELECT group_concat(id || ':' || dvrName, ' ') FROM logs;"),
              "1:Gate 1 2:Gate 2 3:Gate 3 4:Gate 4\n");

    // Closed, the logger opens its own place again on first use.
    log.close();
    ASSERT_EQ(CallbackLogger::getInstance(), &log);
    EXPECT_EQ(CallbackLogger::logPath(), std::string(std::getenv("XDG_DATA_HOME")) + "/tests/callback.log");
    EXPECT_EQ(sqliteShell(CallbackLogger::logPath(), "SELECT name FROM sqlite_master WHERE name = 'logs';"),
              "logs\n");
}

TEST(EventLogTest, AtTheLimitTheOldestGoFirstRowByRow) {
    TempDir dir;
    const std::string path = dir.file("callback.log");
    CallbackLogger& log = eventLogAt(path);
    // Fills the log exactly to its limit with ids 1 to 100000; nothing has been removed yet.
    writeEvents(log, 1, CallbackLogger::kRowLimit);
    EXPECT_EQ(log.rowCount(), CallbackLogger::kRowLimit);
    log.add(sampleEvent(100001));
    EXPECT_EQ(log.rowCount(), CallbackLogger::kRowLimit);
    // Row 100001 pushed out row 1, so the lowest id is now 2 while the number of rows stays the
    // same.
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*), MIN(id), MAX(id) FROM logs;"), "100000|2|100001\n");
    // A batch trims before each of its rows, as single writes would.
    writeEvents(log, 100002, 3);
    // Three more rows remove ids 2, 3 and 4, which leaves 5 to 100004.
    EXPECT_EQ(sqliteShell(path, "SELECT COUNT(*), MIN(id), MAX(id) FROM logs;"), "100000|5|100004\n");
}

TEST(EventLogTest, PagesThroughTheMatchingRowsNewestFirst) {
    TempDir dir;
    CallbackLogger& log = eventLogAt(dir.file("callback.log"));
    writeEvents(log, 1, 2500);
    Page page;
    LogReader reader;
    // One call on the reader and what it must give. The steps share one reader and build on each
    // other, so they can't be reordered.
    struct Step {
        bool (*turn)(LogReader&, Page&, int32_t&);
        int32_t count;
        bool more;
        std::string ids;
    };
    const Step steps[] = {
        {[](LogReader& r, Page& p, int32_t& n) {
             return r.query(CallbackLogger::getInstance(), p, n, false, "", false);
         },
         1000, true, "2500..1501"},
        {[](LogReader& r, Page& p, int32_t& n) { return r.queryOlder(p, n); }, 1000, true, "1500..501"},
        {[](LogReader& r, Page& p, int32_t& n) { return r.queryOlder(p, n); }, 500, false, "500..1"},
        {[](LogReader& r, Page& p, int32_t& n) { return r.queryOlder(p, n); }, 0, false, ""},
    };
    for (const Step& step : steps) {
        int32_t count = Page::kCapacity;
        EXPECT_EQ(step.turn(reader, page, count), step.more);
        ASSERT_EQ(count, step.count);
        // The last step finds no rows, and an empty page has no first or last event to name.
        if (count > 0) {
            EXPECT_EQ(idsOf(page, count), step.ids);
        }
    }

    // Ascending with a condition: the oldest match first.
    int32_t count = Page::kCapacity;
    EXPECT_FALSE(reader.query(&log, page, count, true, "channel = 3", false));
    // The channel is the number modulo 16, so the matches are 3, 19 and so on up to 2499: (2499 -
    // 3) / 16 + 1 = 157.
    EXPECT_EQ(count, 157);
    EXPECT_EQ(page[0].eventID, 4);
    // The condition holds on the older and the newer page.
    count = Page::kCapacity;
    // 1500 rows match, so a full page of 1000 leaves 500 for the older one.
    EXPECT_TRUE(reader.query(&log, page, count, false, "id > 1000", false));
    count = Page::kCapacity;
    EXPECT_FALSE(reader.queryOlder(page, count));
    EXPECT_EQ(count, 500);
    EXPECT_EQ(idsOf(page, count), "1500..1001");
    count = Page::kCapacity;
    // Back on the newest page the result is false, because nothing newer follows in the direction
    // of the call.
    EXPECT_FALSE(reader.queryNewer(page, count));
    EXPECT_EQ(idsOf(page, count), "2500..1501");
}

TEST(EventLogTest, QueriesAreWrittenInFullWhateverTheirLength) {
    TempDir dir;
    CallbackLogger& log = eventLogAt(dir.file("callback.log"));
    writeEvents(log, 1, 5);
    Page page;
    LogReader reader;
    int32_t count = Page::kCapacity;
    try {
        // The broken condition makes SQLite refuse the statement, and the exception carries the
        // full SQL text, which shows how the condition and the order are put together.
        reader.query(&log, page, count, false, "nonsense(", true);
        FAIL() << "the condition was taken";
    } catch (const DatabaseException& e) {
        EXPECT_STREQ(e.getExtra(), "SELECT * FROM logs WHERE nonsense( ORDER BY id DESC;");
    }
    try {
        // Null and empty text both mean no condition, and a condition that matches nothing is a
        // valid query, not an error.
        reader.query(&log, page, count, true, nullptr, true);
        reader.query(&log, page, count, true, "", true);
        reader.query(&log, page, count, true, "id <> id", true);
    } catch (const DatabaseException& e) {
        FAIL() << e.getExtra();
    }
    // A condition far beyond 512 bytes still selects.
    std::string condition = "id > 2";
    // Each added part is true for every row, so the text grows to 2012 characters while the result
    // is still decided by "id > 2". A cut statement would fail or select other rows.
    while (condition.size() < 2000) {
        condition += " AND channel >= 0";
    }
    count = Page::kCapacity;
    EXPECT_FALSE(reader.query(&log, page, count, false, condition.c_str(), true));
    // Of the five rows, 3, 4 and 5 are left.
    EXPECT_EQ(count, 3);
}

TEST(EventLogTest, AReaderThatWatchesIsToldOfNewRows) {
    TempDir dir;
    CallbackLogger& log = eventLogAt(dir.file("callback.log"));
    writeEvents(log, 1, 30);
    Page page;
    LogReader watching;
    LogReader ignoring;
    int32_t count = 10;
    // The last argument decides about changes: with false the reader reports rows added since its
    // query, with true it reads on regardless.
    ASSERT_TRUE(watching.query(&log, page, count, false, "", false));
    count = 10;
    ASSERT_TRUE(ignoring.query(&log, page, count, false, "", true));
    log.add(sampleEvent(31));
    count = 10;
    try {
        // The row added above makes this call throw instead of returning a page.
        watching.queryOlder(page, count);
        FAIL() << "no LogUpdatedException";
    } catch (const LogUpdatedException& e) {
        EXPECT_STREQ(e.getClassName(), "LogUpdatedException");
        EXPECT_STREQ(e.getMessage(), "log updated");
        EXPECT_EQ(e.getCode(), 0);
    }
    count = 10;
    EXPECT_TRUE(ignoring.queryOlder(page, count));
    // The first page held 30 to 21. The new row 31 does not shift the next one, so no event is
    // shown twice.
    EXPECT_EQ(idsOf(page, count), "20..11");
    // A new query starts over.
    count = 10;
    EXPECT_TRUE(watching.query(&log, page, count, false, "", false));
    EXPECT_EQ(idsOf(page, count), "31..22");
}

TEST(EventLogTest, AnEventWithoutACalendarMomentIsKeptAndReadsBackWithoutOne) {
    TempDir dir;
    CallbackLogger& log = eventLogAt(dir.file("callback.log"));
    CallbackLog event = sampleEvent(3);
    // The packed date 3 means year 0, month 0 and day 3, and the packed time has the hour 220, so
    // neither names a real moment.
    event.dateTime = CallbackLog::dateTimeOf(3, (220u << 16) | (5u << 8) | 17u);
    ASSERT_EQ(event.dateTime, DateTime::invalid());
    log.add(event);
    Page page;
    LogReader reader;
    int32_t count = Page::kCapacity;
    EXPECT_FALSE(reader.query(&log, page, count, false, nullptr, true));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(page[0].eventTitle, event.eventTitle);
    EXPECT_EQ(page[0].dateTime, DateTime::invalid());
    // Such a time is shown as empty text rather than as a made-up date.
    EXPECT_EQ(eventTimeText(page[0].dateTime), "");
}
