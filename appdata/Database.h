#pragma once

#include <cstdint>
#include <set>
#include <string>

struct sqlite3;

// One SQLite connection. It adds no locking: its owner serialises the use with its own mutex.
class Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Closes an open connection first. readOnly opens an existing file for reading only; otherwise the file
    // is opened for reading and writing and created when missing. A busy timeout above 0 makes the
    // connection wait that many milliseconds for another connection's lock. Throws DatabaseException
    // (extra: the path) and leaves the connection closed on failure.
    void open(const std::string& path, int32_t busyTimeout, bool readOnly);
    void close();
    bool isOpen() const { return _handle != nullptr; }
    sqlite3* handle() const { return _handle; }

    // Every table and view of the main and temporary schemas, without SQLite's own.
    void tableNames(std::set<std::string>& out);

    // Runs the SQL text; throws DatabaseException (extra: the text) on failure. A violation of a unique key
    // is tolerated when key (a setting's key, more than one character) is stored in the setup table: that
    // is how a plain insert keeps a stored setting.
    void execute(const char* sql, const char* key = "");
    // The same without throwing: true on success or a tolerated violation.
    bool tryExecute(const char* sql, const char* key = "");

    // Rows changed by the last statement.
    int32_t changes() const;
    int64_t lastInsertRowId() const;
    // Whether a transaction is open on the connection.
    bool inTransaction() const;

protected:
    // Whether the last failure is a unique-key violation by a setting's key that the setup table holds.
    bool isTolerated(const char* key);

private:
    sqlite3* _handle = nullptr;
};
