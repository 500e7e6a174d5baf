#pragma once

#include <cstdint>
#include <string>

class Database;
struct sqlite3_stmt;

// A forward-only cursor over a query on a borrowed Database, which must outlive it.
class RowSet {
public:
    explicit RowSet(Database& database, const char* sql = nullptr);
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;
    ~RowSet();

    // Prepares the text after closing a previous query; throws DatabaseException (extra: the text).
    void query(const char* sql);
    // Steps to the next row: true on a row, false after the last. Any other result finalises the statement
    // and throws DatabaseException.
    bool next();
    // Releases the prepared statement; the row set can query again.
    void close();

    // Columns of the current row by zero-based index. Texts and blobs belong to SQLite and stay valid until
    // the next step or close; a NULL text is null.
    int32_t getInt(int32_t column) const;
    const char* getText(int32_t column) const;
    // The text as a copy; "" for NULL.
    std::string getString(int32_t column) const;
    const void* getBlob(int32_t column) const;
    int32_t getBytes(int32_t column) const;
    // Also valid on a prepared statement that has not been stepped.
    int32_t columnCount() const;
    const char* columnName(int32_t column) const;

private:
    Database& _database;
    sqlite3_stmt* _statement = nullptr;
};
