#pragma once

#include <cstdint>
#include <memory>

#include "appdata/CachedTable.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"

// A log table of at most 10000 rows with every row cached under its row id. At the limit the oldest rows
// go first, in the file and in the cache alike. Log rows are never changed or removed one by one.
template <class R> class LogContainer : public CachedTable<int32_t, R> {
    using Base = CachedTable<int32_t, R>;

public:
    static constexpr int32_t kRowLimit = 10000;
    using typename Base::Records;

    // Writes the entry and caches it under its new row id; false (the failure written to the debug
    // output, nothing cached) when it could not be written.
    bool add(std::unique_ptr<R> record) {
        if (!record) {
            return false;
        }
        MutexLock lock(this->mutex());
        try {
            this->insert(*record);
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
            return false;
        }
        Records& records = this->cache();
        while (!records.empty() && static_cast<int64_t>(records.size()) >= this->rowLimit()) {
            records.erase(records.begin());
        }
        const int32_t id = static_cast<int32_t>(this->database().lastInsertRowId());
        record->setId(id);
        records[id] = std::move(record);
        return true;
    }

protected:
    explicit LogContainer(const char* name)
        : Base(name, kRowLimit, AbstractDatabaseTable::LimitPolicy::DeleteOldest) {}

    void replaceRow(const AbstractDatabaseRecord&) override {}
    void deleteRow(const AbstractDatabaseRecord&) override {}
};
