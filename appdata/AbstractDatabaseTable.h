#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "appdata/Database.h"
#include "basekit/thread/Mutex.h"

class AbstractDatabaseRecord;
class IDatabaseListener;

// One table on its own connection: created when missing, counted, kept within its row limit, and written
// row by row. Every write is one transaction: a failure rolls it back, leaves the row count as it was and
// throws DatabaseException, and the connection stays usable. Listeners are told after the commit.
class AbstractDatabaseTable {
public:
    // What an insert does at the row limit.
    enum class LimitPolicy {
        // Logs: the rows with the smallest (oldest) ids go first.
        DeleteOldest,
        // Tables keyed by identifiers: the insert is refused and nothing is deleted.
        Refuse,
    };

    AbstractDatabaseTable(const char* name, int32_t rowLimit, LimitPolicy policy);
    AbstractDatabaseTable(const AbstractDatabaseTable&) = delete;
    AbstractDatabaseTable& operator=(const AbstractDatabaseTable&) = delete;
    virtual ~AbstractDatabaseTable();

    // Opens the file (UTF-8 path, created when missing, 5000 ms busy timeout), creates the table when it
    // is missing, and reads its columns and row count. On failure the connection is closed again.
    void open(const std::string& path);
    void close();
    bool isOpen() const { return _database.isOpen(); }
    // Empties the table by dropping it and creating it anew.
    void drop();

    // Writes a new row. At the limit the oldest rows go first (DeleteOldest), or the insert is refused
    // with false (Refuse).
    bool insert(const AbstractDatabaseRecord& record);
    // Writes the record's row anew (a row that did not exist is added, within the limit); false when that
    // would exceed the limit of a Refuse table.
    bool update(const AbstractDatabaseRecord& record);
    // Deletes the record's row; false when the table held no such row.
    bool remove(const AbstractDatabaseRecord& record);
    // Reads every row into the container unless the table is empty; returns the number of records.
    int32_t selectAll();

    bool hasGroupIdColumn() const;
    // Adds the "groupId" column to a table written before groups existed; false when it is there already.
    bool addGroupIdColumn();

    // Each listener is told at most once per change; listeners are borrowed and must be removed before
    // they are destroyed.
    void addListener(IDatabaseListener* listener);
    void removeListener(IDatabaseListener* listener);

    const std::string& name() const { return _name; }
    int32_t rowLimit() const { return _rowLimit; }
    int32_t rowCount() const { return _rowCount; }
    const std::set<std::string>& columns() const { return _columns; }

protected:
    virtual void createTable() = 0;
    virtual void insertRow(const AbstractDatabaseRecord& record) = 0;
    virtual void replaceRow(const AbstractDatabaseRecord& record) = 0;
    virtual void deleteRow(const AbstractDatabaseRecord& record) = 0;
    // Reads the rows (all, or those matching the condition) into the container; returns how many it holds.
    virtual int32_t selectRows(const char* condition) = 0;

    // Replaces every row by the given records in one transaction; the listeners are told of each insert.
    // False, with the table unchanged, when they exceed the row limit.
    bool replaceAllRows(const std::vector<const AbstractDatabaseRecord*>& records);

    Database& database() { return _database; }
    Mutex& tableMutex() { return _tableMutex; }

private:
    int32_t countRows();
    void readColumns();
    void notify(int32_t change, const AbstractDatabaseRecord& record);
    void reportFull(int32_t rows);

    const std::string _name;
    const int32_t _rowLimit;
    const LimitPolicy _policy;
    int32_t _rowCount = 0;
    std::set<std::string> _columns;
    Mutex _tableMutex;
    Database _database;
    std::vector<IDatabaseListener*> _listeners;
};
