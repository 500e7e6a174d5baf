/*
 * Stores system log entries as rows: log fills a record and hands it to add, and insertRow writes
 * such a record to the table that createTable lays out.
 */
#include "appdata/SystemLogger.h"

SystemLogger* SystemLogger::getInstance() {
    return singletonInstance<SystemLogger>();
}

bool SystemLogger::log(const char* message, int32_t type, int32_t level) {
    auto record = std::make_unique<SystemLog>();
    record->setDateTime(DateTime::now());
    record->setLevel(level);
    record->setType(type);
    record->setMessage(message ? message : "");
    return add(std::move(record));
}

void SystemLogger::createTable() {
    database().execute(
        SqlText("CREATE TABLE %q (id INTEGER PRIMARY KEY,level INTEGER NOT NULL,date INTEGER NOT "
                "NULL,time INTEGER NOT NULL, type INTEGER NOT NULL,message TEXT);",
                name().c_str())
            .c_str());
}

// The record must be a SystemLog, as the cast is not checked. The id is left out, so SQLite
// assigns it.
void SystemLogger::insertRow(const AbstractDatabaseRecord& record) {
    const SystemLog& log = static_cast<const SystemLog&>(record);
    SqlText sql("INSERT INTO %q (level, date, time, type, message) ", name().c_str());
    // Date and time go in as separate integer words, in the order of the column list.
    sql.append("VALUES (%d, %d, %d, %d, '%q'); ", log.getLevel(),
               static_cast<int32_t>(log.getDateTime().getDate().getWord()),
               static_cast<int32_t>(log.getDateTime().getTime().getWord()), log.getType(),
               log.getMessage().c_str());
    database().execute(sql.c_str());
}
