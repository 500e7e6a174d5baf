/*
 * Stores received events in the table that LogReader pages through. getInstance opens the file,
 * write hands the records to the inherited add, and the overrides supply the table, the insert
 * statement and its values. The column order is shared by createTable, insertStatement, bindInsert
 * and CallbackLog::readRow, so they must change together.
 */
#include "quvelcallback2/logging/CallbackLogger.h"

#include <filesystem>
#include <vector>

#include "appdata/Database.h"
#include "appdata/Statement.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/Folders.h"

namespace {
constexpr const char* kDefaultFileName = "callback.log";
} // namespace

CallbackLogger* CallbackLogger::getInstance() {
    CallbackLogger* logger = singletonInstance<CallbackLogger>();
    // Held across both the test and the opening, so two threads making the first call cannot both
    // open the file.
    MutexLock lock(logger->mutex());
    if (!logger->database().isOpen()) {
        const std::string path = logPath();
        std::error_code ignored;
        // The folder has to exist before the file is opened; an error here is left for open to run
        // into.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        logger->open(path);
    }
    return logger;
}

std::string CallbackLogger::logPath() {
    const Oem* oem = OemIdentifier::getInstance()->getOem();
    // Without an edition the default name is used, so a program in a folder named Foo logs to
    // Foo/callback.log under the local application data.
    const std::string fileName =
        oem ? platform::sys::wideToUtf8(oem->callbackLogFileName()) : kDefaultFileName;
    return platform::sys::localAppDataFolder() + "/" +
           std::filesystem::path(platform::sys::programFolder()).filename().string() + "/" + fileName;
}

void CallbackLogger::write(std::span<const CallbackLog> records) {
    std::vector<const ILoggable*> rows;
    rows.reserve(records.size());
    for (const CallbackLog& record : records) {
        rows.push_back(&record);
    }
    add(rows);
}

// AUTOINCREMENT never hands out an id twice, so id order stays the order of insertion, which
// LogReader pages by.
void CallbackLogger::createTable() {
    database().execute(
        "CREATE TABLE logs (id INTEGER PRIMARY KEY AUTOINCREMENT,dvrName TEXT,fromIP TEXT,date INTEGER NOT "
        "NULL,time INTEGER NOT NULL,eventType INTEGER NOT NULL,eventID INTEGER NOT NULL,eventName "
        "TEXT,eventTitle TEXT,channel INTEGER NOT NULL,siteAddress TEXT,sitePort INTEGER NO "
        "NULL,siteMACAddress "
        "TEXT);");
    database().execute("CREATE UNIQUE INDEX logs_idx ON logs(id);");
}

// The id is left to the database, so placeholder 1 is column 1, dvrName, and the numbers in
// bindInsert match CallbackLog::Column.
const char* CallbackLogger::insertStatement() const {
    return "INSERT INTO logs (dvrName, fromIP, date, time, eventType, eventID, eventName, eventTitle, "
           "channel, "
           "siteAddress, sitePort, siteMACAddress) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
}

// The cast is unchecked: the record must be a CallbackLog, as those from write are.
void CallbackLogger::bindInsert(Statement& insert, const ILoggable& record) {
    const CallbackLog& log = static_cast<const CallbackLog&>(record);
    insert.bindText(1, log.dvrName.c_str());
    insert.bindText(2, log.fromIP.c_str());
    insert.bindInt(3, static_cast<int32_t>(log.dateTime.getDate().getWord()));
    insert.bindInt(4, static_cast<int32_t>(log.dateTime.getTime().getWord()));
    insert.bindInt(5, log.eventType);
    insert.bindInt(6, log.eventID);
    insert.bindText(7, "");
    insert.bindText(8, log.eventTitle.c_str());
    insert.bindInt(9, log.channel);
    insert.bindText(10, log.siteAddress.c_str());
    insert.bindInt(11, log.sitePort);
    insert.bindText(12, log.siteMACAddress.c_str());
}
