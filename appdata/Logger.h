#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "appdata/Database.h"
#include "basekit/thread/Mutex.h"

class ILoggable;
class Statement;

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
    // missing; on failure the log stays closed.
    void open(const std::string& path);
    void close();
    // Deletes the file and starts it anew, empty.
    void clear();
    void add(const ILoggable& record);
    // Writes the records in one transaction, in their order, trimming at the limit before each one as
    // single writes would; nothing of the batch stays when one of them fails.
    void add(std::span<const ILoggable* const> records);
    void addWatcher(LogWatcher* watcher);
    void removeWatcher(LogWatcher* watcher);

    int32_t rowCount() const { return _rowCount; }
    int32_t rowLimit() const { return _rowLimit; }

    // Readers hold the mutex while they read the database, so no page is read during a write.
    Mutex& mutex() { return _mutex; }
    Database& database() { return _database; }

protected:
    // Creates the "logs" table.
    virtual void createTable() = 0;
    // The INSERT statement with a parameter per value, and the binding of a record's values to it.
    virtual const char* insertStatement() const = 0;
    virtual void bindInsert(Statement& insert, const ILoggable& record) = 0;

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
