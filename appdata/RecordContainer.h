#pragma once

#include <map>
#include <memory>
#include <string>

#include "appdata/AbstractDatabaseTable.h"
#include "appdata/RowSet.h"
#include "appdata/SqlText.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/UniqueID.h"
#include "basekit/thread/ISingleton.h"

// The container of a table keyed by UniqueID: every row cached as a record under its id, every change
// written through. Failures are written to the debug output and reported by a false result, with the
// table, the cache and the caller's record as they were. Callers lock mutex() around reads of records();
// the operations lock it themselves as well (it is re-entrant).
template <class R> class RecordContainer : public ISingleton, public AbstractDatabaseTable {
public:
    using Records = std::map<UniqueID, std::unique_ptr<R>>;

    Mutex& mutex() { return _mutex; }
    const Records& records() const { return _records; }
    // The cached record of the id, or null.
    R* find(const UniqueID& id) const {
        auto it = _records.find(id);
        return it == _records.end() ? nullptr : it->second.get();
    }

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

    // On success the container takes the record (record becomes null); otherwise the caller keeps it.
    bool add(std::unique_ptr<R>& record) {
        if (!record) {
            return false;
        }
        MutexLock lock(_mutex);
        const R original(*record);
        try {
            toStoredForm(*record, true);
            if (!insert(*record)) {
                *record = original;
                return false;
            }
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
            *record = original;
            return false;
        }
        const UniqueID id = record->getId();
        _records[id] = std::move(record);
        return true;
    }

    // Writes the caller's record; the cached record of its id, when there is one, receives its fields.
    bool update(R& record) {
        MutexLock lock(_mutex);
        const R original(record);
        try {
            toStoredForm(record, false);
            if (!AbstractDatabaseTable::update(record)) {
                record = original;
                return false;
            }
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
            record = original;
            return false;
        }
        if (R* cached = find(record.getId())) {
            copyToCache(*cached, record);
        }
        return true;
    }

    // Deletes the row and the cached record of the record's id; false when the table held no such row.
    bool remove(const R& record) {
        MutexLock lock(_mutex);
        const UniqueID id = record.getId();
        bool removed = false;
        try {
            removed = AbstractDatabaseTable::remove(record);
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
            return false;
        }
        _records.erase(id);
        return removed;
    }

protected:
    RecordContainer(const char* name, int32_t rowLimit)
        : AbstractDatabaseTable(name, rowLimit, LimitPolicy::Refuse) {}

    // Runs after the table is open, before its rows are read.
    virtual void afterOpen() {}
    // Runs after the rows are cached.
    virtual void afterLoad() {}
    // Turns the record's secrets into their stored form before it is written.
    virtual void toStoredForm(R& /*record*/, bool /*adding*/) {}
    // Recovers what toStoredForm protected, after a row is read.
    virtual void fromStoredForm(R& /*record*/) {}
    virtual void copyToCache(R& cached, const R& record) { cached = record; }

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
            const UniqueID id = record->getId();
            _records.emplace(id, std::move(record));
        }
        return static_cast<int32_t>(_records.size());
    }

private:
    Mutex _mutex;
    Records _records;
};
