/*
 * Keeps a table's row count in memory in step with the database, so that an insert can check the
 * limit without a query. The writes lock the table mutex, run the derived class's SQL hooks inside
 * a Transaction, and change the count only after the commit. Listeners are told last, while the
 * mutex is still held. open has to run first, since it fills the row count and the column set that
 * the other methods answer from.
 */
#include "appdata/AbstractDatabaseTable.h"

#include <algorithm>

#include "appdata/AbstractDatabaseRecord.h"
#include "appdata/IDatabaseListener.h"
#include "appdata/RowSet.h"
#include "appdata/SqlText.h"
#include "appdata/Transaction.h"
#include "basekit/DebugOutput.h"

AbstractDatabaseTable::AbstractDatabaseTable(const char* name, int32_t rowLimit, LimitPolicy policy)
    : _name(name), _rowLimit(rowLimit), _policy(policy) {}

AbstractDatabaseTable::~AbstractDatabaseTable() {
    _columns.clear();
    _listeners.clear();
    _database.close();
}

void AbstractDatabaseTable::open(const std::string& path) {
    MutexLock lock(_tableMutex);
    _rowCount = 0;
    _database.open(path, 5000, false);
    try {
        std::set<std::string> tables;
        _database.tableNames(tables);
        if (!tables.count(_name)) {
            // Whatever statements createTable runs take effect together; if it throws, the file is
            // left without a half-made table.
            Transaction transaction(_database);
            createTable();
            transaction.commit();
        }
        // Read after the creation, so that the set also describes a table made just now;
        // hasGroupIdColumn looks only at this set.
        readColumns();
        _rowCount = countRows();
    } catch (...) {
        _database.close();
        _columns.clear();
        _rowCount = 0;
        throw;
    }
}

void AbstractDatabaseTable::close() {
    MutexLock lock(_tableMutex);
    _database.close();
    _rowCount = 0;
}

void AbstractDatabaseTable::drop() {
    MutexLock lock(_tableMutex);
    Transaction transaction(_database);
    _database.execute(SqlText("DROP TABLE %q;", _name.c_str()).c_str());
    createTable();
    transaction.commit();
    _rowCount = 0;
}

bool AbstractDatabaseTable::insert(const AbstractDatabaseRecord& record) {
    MutexLock lock(_tableMutex);
    int32_t rows = _rowCount;
    if (rows >= _rowLimit && _policy == LimitPolicy::Refuse) {
        reportFull(rows + 1);
        return false;
    }
    Transaction transaction(_database);
    if (rows >= _rowLimit) {
        // Makes room for exactly one more row: with a limit of 100, a table of 100 rows loses 1,
        // and one of 105 loses 6, leaving 99 before the insert.
        const SqlText trim("DELETE FROM %q WHERE id IN (SELECT id FROM %q ORDER BY id LIMIT %d);",
                           _name.c_str(), _name.c_str(), rows - _rowLimit + 1);
        _database.execute(trim.c_str());
        // Counts what was really deleted, and is asked before insertRow runs a statement of its
        // own.
        rows -= _database.changes();
    }
    insertRow(record);
    transaction.commit();
    _rowCount = rows + 1;
    notify(IDatabaseListener::kInserted, record);
    return true;
}

bool AbstractDatabaseTable::update(const AbstractDatabaseRecord& record) {
    MutexLock lock(_tableMutex);
    Transaction transaction(_database);
    replaceRow(record);
    // replaceRow does not tell whether it overwrote a row or added one, so the rows are counted
    // again, inside the transaction.
    const int32_t rows = countRows();
    // Both comparisons are needed. With a limit of 10 and 10 rows, a new id gives 11 and is
    // refused; a table already holding 12 can still rewrite an existing row, because 12 is not
    // more than before.
    if (rows > _rowCount && rows > _rowLimit && _policy == LimitPolicy::Refuse) {
        reportFull(rows);
        // Leaving without a commit undoes the row that replaceRow has just written.
        return false;
    }
    transaction.commit();
    _rowCount = rows;
    notify(IDatabaseListener::kUpdated, record);
    return true;
}

bool AbstractDatabaseTable::remove(const AbstractDatabaseRecord& record) {
    MutexLock lock(_tableMutex);
    if (_rowCount <= 0) {
        return false;
    }
    Transaction transaction(_database);
    deleteRow(record);
    const int32_t removed = _database.changes();
    transaction.commit();
    // Deleting nothing is no error, but then neither the count changes nor is a listener told.
    if (removed <= 0) {
        return false;
    }
    _rowCount -= removed;
    notify(IDatabaseListener::kRemoved, record);
    return true;
}

int32_t AbstractDatabaseTable::selectAll() {
    MutexLock lock(_tableMutex);
    if (_rowCount <= 0) {
        return 0;
    }
    return selectRows(nullptr);
}

bool AbstractDatabaseTable::hasGroupIdColumn() const {
    return _columns.count("groupId") > 0;
}

bool AbstractDatabaseTable::addGroupIdColumn() {
    MutexLock lock(_tableMutex);
    if (hasGroupIdColumn()) {
        return false;
    }
    _database.execute(SqlText("ALTER TABLE %q ADD %q;", _name.c_str(), "groupId").c_str());
    // Added by hand instead of reading the columns again; if the ALTER throws, the set stays as it
    // was.
    _columns.insert("groupId");
    return true;
}

void AbstractDatabaseTable::addListener(IDatabaseListener* listener) {
    if (std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end()) {
        _listeners.push_back(listener);
    }
}

void AbstractDatabaseTable::removeListener(IDatabaseListener* listener) {
    _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener), _listeners.end());
}

bool AbstractDatabaseTable::replaceAllRows(const std::vector<const AbstractDatabaseRecord*>& records) {
    MutexLock lock(_tableMutex);
    // Compared in 64 bits, before the size is narrowed to the 32-bit row count.
    if (static_cast<int64_t>(records.size()) > _rowLimit) {
        reportFull(static_cast<int32_t>(records.size()));
        return false;
    }
    Transaction transaction(_database);
    // The drop shares the transaction with the inserts, so a failure at any record brings the old
    // rows back.
    _database.execute(SqlText("DROP TABLE %q;", _name.c_str()).c_str());
    createTable();
    for (const AbstractDatabaseRecord* record : records) {
        insertRow(*record);
    }
    transaction.commit();
    _rowCount = static_cast<int32_t>(records.size());
    // Listeners hear of the new rows only; no removal is reported for the rows that were dropped.
    for (const AbstractDatabaseRecord* record : records) {
        notify(IDatabaseListener::kInserted, *record);
    }
    return true;
}

int32_t AbstractDatabaseTable::countRows() {
    RowSet rows(_database, SqlText("SELECT COUNT(id) FROM %q;", _name.c_str()).c_str());
    return rows.next() ? rows.getInt(0) : 0;
}

void AbstractDatabaseTable::readColumns() {
    // No row is ever fetched: the statement serves for its column names, which an empty table has
    // too.
    RowSet rows(_database, SqlText("SELECT * FROM %q WHERE rowid = 0;", _name.c_str()).c_str());
    _columns.clear();
    for (int32_t i = 0; i < rows.columnCount(); ++i) {
        _columns.insert(rows.columnName(i));
    }
}

void AbstractDatabaseTable::notify(int32_t change, const AbstractDatabaseRecord& record) {
    for (IDatabaseListener* listener : _listeners) {
        listener->onTableChanged(change, record);
    }
}

void AbstractDatabaseTable::reportFull(int32_t rows) {
    debugPrintln("Table \"%s\" is full: %d rows would exceed its limit of %d", _name.c_str(), rows,
                 _rowLimit);
}
