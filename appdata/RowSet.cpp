/*
 * Runs a query through an SQLite prepared statement and hands out one row at a time. query
 * prepares the text, next steps to a row, and the getters read the row it stands on. The statement
 * pointer carries the state: while it is null, the getters return 0, null or an empty string and
 * next throws.
 */
#include "appdata/RowSet.h"

#include <cstring>

#include <sqlite3.h>

#include "appdata/Database.h"
#include "appdata/DatabaseException.h"

RowSet::RowSet(Database& database, const char* sql) : _database(database) {
    if (sql) {
        query(sql);
    }
}

RowSet::~RowSet() {
    close();
}

void RowSet::query(const char* sql) {
    close();
    sqlite3* handle = _database.handle();
    if (!handle || sqlite3_prepare_v2(handle, sql, static_cast<int>(std::strlen(sql)), &_statement,
                                      nullptr) != SQLITE_OK) {
        // Finalizing null does nothing, which covers a closed database, where no statement was
        // prepared.
        sqlite3_finalize(_statement);
        _statement = nullptr;
        throw DatabaseException("DatabaseException", "..\\RowSet", 36, __PRETTY_FUNCTION__, handle, sql);
    }
}

bool RowSet::next() {
    const int result = _statement ? sqlite3_step(_statement) : SQLITE_MISUSE;
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        // The statement stays prepared after the last row, so columnCount and columnName still
        // answer.
        return false;
    }
    // Built before close, because finalizing the statement could change the error the connection
    // reports.
    DatabaseException failure("DatabaseException", "..\\RowSet", 47, __PRETTY_FUNCTION__,
                              _statement ? _database.handle() : nullptr, nullptr);
    close();
    throw failure;
}

void RowSet::close() {
    if (_statement) {
        sqlite3_finalize(_statement);
        _statement = nullptr;
    }
}

int32_t RowSet::getInt(int32_t column) const {
    return _statement ? sqlite3_column_int(_statement, column) : 0;
}

const char* RowSet::getText(int32_t column) const {
    return _statement ? reinterpret_cast<const char*>(sqlite3_column_text(_statement, column)) : nullptr;
}

std::string RowSet::getString(int32_t column) const {
    // The text is fetched first: SQLite may convert the value for it, and the byte count then
    // belongs to that UTF-8 form. Copying by count keeps zero bytes inside the text.
    const char* text = getText(column);
    return text ? std::string(text, static_cast<size_t>(getBytes(column))) : std::string();
}

const void* RowSet::getBlob(int32_t column) const {
    return _statement ? sqlite3_column_blob(_statement, column) : nullptr;
}

int32_t RowSet::getBytes(int32_t column) const {
    return _statement ? sqlite3_column_bytes(_statement, column) : 0;
}

int32_t RowSet::columnCount() const {
    return _statement ? sqlite3_column_count(_statement) : 0;
}

const char* RowSet::columnName(int32_t column) const {
    return _statement ? sqlite3_column_name(_statement, column) : nullptr;
}
