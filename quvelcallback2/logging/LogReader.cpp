/*
 * Reads the event log a page at a time, by id rather than by offset. query starts a reading and
 * sets its condition and order; queryOlder and queryNewer then continue from the ids at the ends
 * of the last page read. fillLogs does the reading for all three and throws once the watcher is
 * marked updated, unless updates are ignored.
 */
#include "quvelcallback2/logging/LogReader.h"

#include "appdata/RowSet.h"
#include "appdata/SqlText.h"
#include "quvelcallback2/logging/LogUpdatedException.h"

LogReader::~LogReader() {
    // The logger was given a pointer to this reader's watcher, so it must still be alive here.
    if (_logger) {
        _logger->removeWatcher(&_watcher);
    }
}

bool LogReader::query(Logger* logger, ILogContainer& container, int32_t& count, bool ascending,
                      const char* condition, bool ignoreUpdates) {
    if (_logger) {
        _logger->removeWatcher(&_watcher);
    }
    _logger = logger;
    _logger->addWatcher(&_watcher);
    {
        MutexLock lock(_logger->mutex());
        _firstId = 0;
        _lastId = 0;
        _watcher.updated = false;
        _ascending = ascending;
        _ignoreUpdates = ignoreUpdates;
        _condition = condition ? condition : "";
    }
    SqlText sql("SELECT * FROM logs");
    if (!_condition.empty()) {
        sql.append(" WHERE %s", _condition.c_str());
    }
    sql.append(" ORDER BY id %s;", order());
    return fillLogs(sql.c_str(), container, count);
}

bool LogReader::queryOlder(ILogContainer& container, int32_t& count) {
    return queryBeyond("<", _lastId, container, count);
}

bool LogReader::queryNewer(ILogContainer& container, int32_t& count) {
    return queryBeyond(">", _firstId, container, count);
}

bool LogReader::queryBeyond(const char* comparison, int32_t id, ILogContainer& container, int32_t& count) {
    if (!_logger) {
        count = 0;
        return false;
    }
    SqlText sql("SELECT * FROM logs WHERE ((id %s %d))", comparison, id);
    if (!_condition.empty()) {
        // The parentheses keep an OR in the condition from escaping the id bound.
        sql.append(" AND (%s)", _condition.c_str());
    }
    sql.append(" ORDER BY id %s;", order());
    return fillLogs(sql.c_str(), container, count);
}

bool LogReader::fillLogs(const std::string& sql, ILogContainer& container, int32_t& count) {
    MutexLock lock(_logger->mutex());
    if (_watcher.updated && !_ignoreUpdates) {
        throw LogUpdatedException(EXCEPTION_SITE(LogUpdatedException));
    }
    RowSet rows(_logger->database(), sql.c_str());
    int32_t read = 0;
    bool more = false;
    for (;;) {
        // count is the page size going in and the number of rows read coming out. A full page
        // looks one row ahead: with count 2 and three matching rows, two are stored and the result
        // is true.
        if (read >= count) {
            more = rows.next();
            break;
        }
        if (!rows.next()) {
            break;
        }
        const int32_t id = rows.getInt(0);
        // Both ids move only when a row is read, so an empty result leaves the position as it was.
        if (read == 0) {
            _firstId = id;
        }
        container.at(read).readRow(rows);
        _lastId = id;
        ++read;
    }
    count = read;
    return more;
}
