#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

#include "appdata/Database.h"
#include "basekit/thread/Mutex.h"

class FormatableSQL;
class ILoggable;

// A reader of a log, told that the log changed by its flag; it checks the flag on its next read.
struct LogWatcher {
    std::atomic<bool> updated{false};
};

// Base of a log without record cache in a "logs" table of its own file: at the limit the oldest rows go
// before an insert, and every change sets the watchers' flags. Failures throw DatabaseException after
// the write has been rolled back.
class Logger {
public:
    explicit Logger(int32_t rowLimit) : _rowLimit(rowLimit) {}
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    virtual ~Logger();

    // Opens the file (created when missing, no busy timeout) and creates the "logs" table when it is
    // missing.
    void open(const std::string& path);
    void close();
    // Deletes the file and starts it anew, empty.
    void clear();
    void add(const ILoggable& record);
    void addWatcher(LogWatcher* watcher);
    void removeWatcher(LogWatcher* watcher);

    int32_t rowCount() const { return _rowCount; }
    int32_t rowLimit() const { return _rowLimit; }

protected:
    // Creates the "logs" table.
    virtual void createTable() = 0;
    // The INSERT statement of the record.
    virtual void buildInsert(const ILoggable& record, FormatableSQL& out) = 0;

    Database& database() { return _database; }

private:
    void createLogs();
    void tellWatchers();

    std::string _path;
    Database _database;
    const int32_t _rowLimit;
    int32_t _rowCount = 0;
    Mutex _mutex;
    std::set<LogWatcher*> _watchers;
};
