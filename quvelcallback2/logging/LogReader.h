#pragma once

#include <cstdint>
#include <string>

#include "appdata/Logger.h"
#include "quvelcallback2/logging/ILogContainer.h"

// Reads a log a page at a time by row id. A page is read under the logger's mutex; a reader that does not
// ignore updates refuses to turn pages once rows were written since its query (LogUpdatedException).
class LogReader {
public:
    LogReader() = default;
    LogReader(const LogReader&) = delete;
    LogReader& operator=(const LogReader&) = delete;
    ~LogReader();

    // The first page of the rows that match the condition (an SQL expression; null or empty for all),
    // ordered by id. count: the most rows to read in, the rows read out. Answers whether more rows follow.
    // Throws DatabaseException.
    bool query(Logger* logger, ILogContainer& container, int32_t& count, bool ascending,
               const char* condition, bool ignoreUpdates);
    // The rows with ids below the current page's last id (the next page of a descending query).
    bool queryOlder(ILogContainer& container, int32_t& count);
    // The rows with ids above the current page's first id (the page before, in a descending query).
    bool queryNewer(ILogContainer& container, int32_t& count);

private:
    bool queryBeyond(const char* comparison, int32_t id, ILogContainer& container, int32_t& count);
    bool fillLogs(const std::string& sql, ILogContainer& container, int32_t& count);
    const char* order() const { return _ascending ? "ASC" : "DESC"; }

    Logger* _logger = nullptr;
    int32_t _firstId = 0;
    int32_t _lastId = 0;
    LogWatcher _watcher;
    bool _ascending = false;
    bool _ignoreUpdates = false;
    std::string _condition;
};
