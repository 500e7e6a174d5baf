#pragma once

#include <cstdint>

class Database;
struct sqlite3_stmt;

// A prepared statement with bound parameters on a borrowed Database, which must outlive it.
class Statement {
public:
    explicit Statement(Database& database, const char* sql = nullptr);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Finalises a previous statement, then prepares; throws DatabaseException (extra: the text).
    void prepare(const char* sql);
    void finalize();
    bool isPrepared() const { return _statement != nullptr; }
    // Makes a prepared statement ready to run again, with every parameter unbound.
    void reset();
    // One step that must finish the statement; any other result finalises it and throws DatabaseException.
    void execute();
    // The same without throwing.
    bool tryExecute();

    // Parameters by one-based position or by name (":value"). Texts and blobs are not copied: they must
    // live until the statement has run. Each returns SQLite's result code; an unknown name is refused as
    // out of range.
    int bindInt(int32_t position, int32_t value);
    int bindText(int32_t position, const char* text);
    int bindBlob(int32_t position, const void* bytes, int32_t size);
    int bindInt(const char* name, int32_t value);
    int bindText(const char* name, const char* text);
    int bindBlob(const char* name, const void* bytes, int32_t size);

private:
    int32_t positionOf(const char* name) const;

    Database& _database;
    sqlite3_stmt* _statement = nullptr;
};
