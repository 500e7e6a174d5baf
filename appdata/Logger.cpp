#include "appdata/Logger.h"

#include <cstdio>

#include "appdata/FormatableSQL.h"
#include "appdata/RowSet.h"
#include "appdata/SqlText.h"
#include "appdata/Transaction.h"

Logger::~Logger() {
    _database.close();
}

void Logger::open(const std::string& path) {
    _database.open(path, 0, false);
    std::set<std::string> tables;
    _database.tableNames(tables);
    if (tables.count("logs")) {
        RowSet rows(_database, "SELECT MAX(id), COUNT(id) FROM logs;");
        _rowCount = rows.next() ? rows.getInt(1) : 0;
    } else {
        createLogs();
    }
    _path = path;
}

void Logger::close() {
    _database.close();
    _path.clear();
    _rowCount = 0;
}

void Logger::clear() {
    MutexLock lock(_mutex);
    _database.close();
    std::remove(_path.c_str());
    _database.open(_path, 0, false);
    createLogs();
    tellWatchers();
}

void Logger::add(const ILoggable& record) {
    MutexLock lock(_mutex);
    int32_t rows = _rowCount;
    Transaction transaction(_database);
    if (rows >= _rowLimit) {
        _database.execute(SqlText("DELETE FROM logs WHERE id IN (SELECT id FROM logs ORDER BY id LIMIT %d);",
                                  rows - _rowLimit + 1)
                              .c_str());
        rows -= _database.changes();
    }
    FormatableSQL insert;
    buildInsert(record, insert);
    _database.execute(insert.getString());
    transaction.commit();
    _rowCount = rows + 1;
    tellWatchers();
}

void Logger::addWatcher(LogWatcher* watcher) {
    MutexLock lock(_mutex);
    _watchers.insert(watcher);
}

void Logger::removeWatcher(LogWatcher* watcher) {
    MutexLock lock(_mutex);
    _watchers.erase(watcher);
}

void Logger::createLogs() {
    Transaction transaction(_database);
    createTable();
    transaction.commit();
    _rowCount = 0;
}

void Logger::tellWatchers() {
    for (LogWatcher* watcher : _watchers) {
        watcher->updated = true;
    }
}
