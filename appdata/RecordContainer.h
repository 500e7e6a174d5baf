#pragma once

#include <map>
#include <memory>
#include <string>

#include "appdata/CachedTable.h"
#include "appdata/RecordText.h"
#include "appdata/SqlText.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/UniqueID.h"

// The container of a table keyed by UniqueID: every row cached as a record under its id, every change
// written through. Failures are written to the debug output and reported by a false result, with the
// table, the cache and the caller's record as they were.
template <class R> class RecordContainer : public CachedTable<UniqueID, R> {
    using Base = CachedTable<UniqueID, R>;

public:
    using typename Base::Records;

    // The cached record of the id, or null.
    R* find(const UniqueID& id) const {
        const Records& cached = this->records();
        auto it = cached.find(id);
        return it == cached.end() ? nullptr : it->second.get();
    }

    // On success the container takes the record (record becomes null); otherwise the caller keeps it.
    bool add(std::unique_ptr<R>& record) {
        if (!record) {
            return false;
        }
        MutexLock lock(this->mutex());
        const R original(*record);
        try {
            toStoredForm(*record, true);
            if (!this->insert(*record)) {
                *record = original;
                return false;
            }
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
            *record = original;
            return false;
        }
        const UniqueID id = record->getId();
        this->cache()[id] = std::move(record);
        return true;
    }

    // Writes the caller's record; the cached record of its id, when there is one, receives its fields.
    bool update(R& record) {
        MutexLock lock(this->mutex());
        const R original(record);
        try {
            toStoredForm(record, false);
            if (!this->AbstractDatabaseTable::update(record)) {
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
        MutexLock lock(this->mutex());
        const UniqueID id = record.getId();
        bool removed = false;
        try {
            removed = this->AbstractDatabaseTable::remove(record);
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
            return false;
        }
        this->cache().erase(id);
        return removed;
    }

protected:
    RecordContainer(const char* name, int32_t rowLimit)
        : Base(name, rowLimit, AbstractDatabaseTable::LimitPolicy::Refuse) {}

    // Turns the record's secrets into their stored form before it is written.
    virtual void toStoredForm(R& /*record*/, bool /*adding*/) {}
    virtual void copyToCache(R& cached, const R& record) { cached = record; }

    // Writes the record's whole row with the verb, INSERT or REPLACE.
    virtual void writeRow(const char* verb, const R& record) = 0;
    void insertRow(const AbstractDatabaseRecord& record) override {
        writeRow("INSERT", static_cast<const R&>(record));
    }
    void replaceRow(const AbstractDatabaseRecord& record) override {
        writeRow("REPLACE", static_cast<const R&>(record));
    }
    void deleteRow(const AbstractDatabaseRecord& record) override {
        const R& stored = static_cast<const R&>(record);
        this->database().execute(
            SqlText("DELETE FROM %q WHERE id='%q';", this->name().c_str(), idText(stored.getId()).c_str())
                .c_str());
    }
};
