/*
 * Stamps debug messages with the current time and supplies the SQL of their table. log builds the
 * record and hands it to the inherited add; createTable and insertRow must agree on the column
 * names.
 */
#include "appdata/DebugLogger.h"

DebugLogger* DebugLogger::getInstance() {
    return singletonInstance<DebugLogger>();
}

bool DebugLogger::log(const char* message) {
    auto record = std::make_unique<DebugLog>();
    record->setDateTime(DateTime::now());
    record->setMessage(message ? message : "");
    return add(std::move(record));
}

void DebugLogger::createTable() {
    database().execute(
        SqlText("CREATE TABLE %q (id INTEGER PRIMARY KEY,date INTEGER NOT NULL,time INTEGER NOT "
                "NULL, message TEXT);",
                name().c_str())
            .c_str());
}

void DebugLogger::insertRow(const AbstractDatabaseRecord& record) {
    // The cast is unchecked, so only DebugLog records may be passed in.
    const DebugLog& log = static_cast<const DebugLog&>(record);
    // The id is left out because SQLite assigns an INTEGER PRIMARY KEY itself.
    SqlText sql("INSERT INTO %q (date, time, message) ", name().c_str());
    sql.append("VALUES (%d, %d, '%q'); ", static_cast<int32_t>(log.getDateTime().getDate().getWord()),
               static_cast<int32_t>(log.getDateTime().getTime().getWord()), log.getMessage().c_str());
    database().execute(sql.c_str());
}
