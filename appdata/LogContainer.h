#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "appdata/AbstractDatabaseTable.h"
#include "appdata/RowSet.h"
#include "appdata/SqlText.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/thread/ISingleton.h"

// A log table of at most 10000 rows with every row cached under its row id. At the limit the oldest rows
// go first, in the file and in the cache alike. Log rows are never changed or removed one by one.
template <class R> class LogContainer : public ISingleton, public AbstractDatabaseTable {
public:
    static constexpr int32_t kRowLimit = 10000;
    using Records = std::map<int32_t, std::unique_ptr<R>>;

    Mutex& mutex() { return _mutex; }
    // Callers hold mutex() while they read the records.
    const Records& records() const { return _records; }

    // Opens the file and caches every row; a failure leaves the container closed and empty.
    void open(const std::string& path) {
        MutexLock lock(_mutex);
        _records.clear();
        try {
            AbstractDatabaseTable::open(path);
            selectAll();
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
            _records.clear();
            AbstractDatabaseTable::close();
        }
    }

    void close() {
        MutexLock lock(_mutex);
        _records.clear();
        AbstractDatabaseTable::close();
    }

    // Writes the entry and caches it under its new row id; false (the failure written to the debug
    // output, nothing cached) when it could not be written.
    bool add(std::unique_ptr<R> record) {
        if (!record) {
            return false;
        }
        MutexLock lock(_mutex);
        try {
            insert(*record);
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
            return false;
        }
        while (!_records.empty() && static_cast<int64_t>(_records.size()) >= rowLimit()) {
            _records.erase(_records.begin());
        }
        const int32_t id = static_cast<int32_t>(database().lastInsertRowId());
        record->setId(id);
        _records[id] = std::move(record);
        return true;
    }

protected:
    explicit LogContainer(const char* name)
        : AbstractDatabaseTable(name, kRowLimit, LimitPolicy::DeleteOldest) {}

    void replaceRow(const AbstractDatabaseRecord&) override {}
    void deleteRow(const AbstractDatabaseRecord&) override {}

    int32_t selectRows(const char* condition) override {
        SqlText sql("SELECT * FROM %q ", name().c_str());
        if (condition) {
            sql.append("WHERE %q ", condition);
        }
        sql.append(";");
        RowSet rows(database(), sql.c_str());
        _records.clear();
        while (rows.next()) {
            auto record = std::make_unique<R>();
            record->readRow(rows);
            const int32_t id = record->getId();
            _records.emplace(id, std::move(record));
        }
        return static_cast<int32_t>(_records.size());
    }

private:
    Mutex _mutex;
    Records _records;
};
