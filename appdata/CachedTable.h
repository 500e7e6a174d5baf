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

// A table with every row cached as a record under its id (Key, what the record's getId() answers), and
// the lock that guards the cache. Callers lock mutex() around reads of records(); the operations lock it
// themselves as well (it is re-entrant).
template <class Key, class R> class CachedTable : public ISingleton, public AbstractDatabaseTable {
public:
    using Records = std::map<Key, std::unique_ptr<R>>;

    Mutex& mutex() { return _mutex; }
    const Records& records() const { return _records; }

    // Opens the file and caches every row; a failure leaves the container closed and empty.
    void open(const std::string& path) {
        MutexLock lock(_mutex);
        _records.clear();
        try {
            AbstractDatabaseTable::open(path);
            afterOpen();
            selectAll();
            afterLoad();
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

protected:
    CachedTable(const char* name, int32_t rowLimit, LimitPolicy policy)
        : AbstractDatabaseTable(name, rowLimit, policy) {}

    // Runs after the table is open, before its rows are read.
    virtual void afterOpen() {}
    // Runs after the rows are cached.
    virtual void afterLoad() {}
    // Recovers what was protected for storing, after a row is read.
    virtual void fromStoredForm(R& /*record*/) {}

    Records& cache() { return _records; }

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
            fromStoredForm(*record);
            const Key id = record->getId();
            _records.emplace(id, std::move(record));
        }
        return static_cast<int32_t>(_records.size());
    }

private:
    Mutex _mutex;
    Records _records;
};
