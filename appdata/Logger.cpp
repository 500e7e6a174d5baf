/*
 * Keeps a capped log in an SQLite file and tells its readers when it changes. Adding takes the
 * mutex, writes the batch in a transaction, trims the oldest rows and then raises the watchers'
 * flags; clearing starts a fresh file under the same mutex. The row count is read at open and kept
 * up to date in memory, which spares a count per write. open has to succeed before records can be
 * added.
 */
#include "appdata/Logger.h"

#include <cstdio>

#include "appdata/DatabaseException.h"
#include "appdata/RowSet.h"
#include "appdata/Statement.h"
#include "appdata/Transaction.h"

Logger::~Logger() {
    _database.close();
}

void Logger::open(const std::string& path) {
    _database.open(path, 0, false);
    try {
        std::set<std::string> tables;
        _database.tableNames(tables);
        if (tables.count("logs")) {
            RowSet rows(_database, "SELECT MAX(id), COUNT(id) FROM logs;");
            _rowCount = rows.next() ? rows.getInt(1) : 0;
        } else {
            createLogs();
        }
    } catch (const DatabaseException&) {
        // Busy or refused: closed again, so that the next open tries the whole of it anew.
        _database.close();
        throw;
    }
    // Kept only after success; clear needs it to delete and reopen the file.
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
    const ILoggable* const one[] = {&record};
    add(one);
}

void Logger::add(std::span<const ILoggable* const> records) {
    if (records.empty()) {
        return;
    }
    MutexLock lock(_mutex);
    // Counted in a local, so a throw before the commit leaves _rowCount matching the rolled-back
    // table.
    int32_t rows = _rowCount;
    Transaction transaction(_database);
    Statement insert(_database, insertStatement());
    for (const ILoggable* record : records) {
        insert.reset();
        bindInsert(insert, *record);
        insert.execute();
        ++rows;
    }
    // The oldest rows over the limit go in one statement, whatever the batch's size.
    if (rows > _rowLimit) {
        Statement trim(_database, "DELETE FROM logs WHERE id IN (SELECT id FROM logs ORDER BY id LIMIT ?);");
        // With a limit of 100, 98 rows and a batch of 5, the 3 lowest ids go.
        trim.bindInt(1, rows - _rowLimit);
        trim.execute();
        rows -= _database.changes();
    }
    transaction.commit();
    _rowCount = rows;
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

// Called with the mutex held, so the set cannot change during the loop. It holds plain pointers: a
// watcher must be removed before it is destroyed.
void Logger::tellWatchers() {
    for (LogWatcher* watcher : _watchers) {
        watcher->updated = true;
    }
}
