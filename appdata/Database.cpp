/*
 * Wraps one SQLite connection: opening, running statements and asking about their outcome. execute
 * and tryExecute share the rule in isTolerated, which forgives a duplicate setting key; they
 * differ in whether other failures throw or return false. Error details live in the connection, so
 * they must be read before its next call.
 */
#include "appdata/Database.h"

#include <cstring>

#include <sqlite3.h>

#include "appdata/DatabaseException.h"
#include "appdata/FormatableSQL.h"
#include "appdata/RowSet.h"

Database::~Database() {
    close();
}

void Database::open(const std::string& path, int32_t busyTimeout, bool readOnly) {
    close();
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        // Built before the close, because the code and message are read from the handle, which
        // SQLite normally supplies even when opening fails.
        DatabaseException failure("DatabaseException", "..\\Database", 30, __PRETTY_FUNCTION__, handle,
                                  path.c_str());
        sqlite3_close(handle);
        throw failure;
    }
    _handle = handle;
    if (busyTimeout > 0) {
        sqlite3_busy_timeout(_handle, busyTimeout);
    }
}

void Database::close() {
    if (_handle) {
        sqlite3_close(_handle);
        _handle = nullptr;
    }
}

void Database::tableNames(std::set<std::string>& out) {
    // A temporary table may share its name with a main one; UNION ALL then yields both rows and
    // the set keeps one.
    RowSet rows(*this,
                "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE "
                "'sqlite_%' UNION ALL SELECT name FROM sqlite_temp_master WHERE type IN ('table','view') "
                "ORDER BY 1;");
    while (rows.next()) {
        out.insert(rows.getString(0));
    }
}

void Database::execute(const char* sql, const char* key) {
    if (_handle && sqlite3_exec(_handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
        return;
    }
    // Captured before isTolerated, whose own query on this connection would replace the code and
    // message.
    DatabaseException failure("DatabaseException", "..\\Database", 87, __PRETTY_FUNCTION__, _handle, sql);
    if (!isTolerated(key)) {
        throw failure;
    }
}

bool Database::tryExecute(const char* sql, const char* key) {
    if (_handle && sqlite3_exec(_handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    return isTolerated(key);
}

bool Database::isTolerated(const char* key) {
    if (!_handle || !key || std::strlen(key) <= 1) {
        return false;
    }
    // The extended code separates a duplicate key from other constraint failures, such as NOT
    // NULL, which share the primary code SQLITE_CONSTRAINT.
    const int code = sqlite3_extended_errcode(_handle);
    if (code != SQLITE_CONSTRAINT_UNIQUE && code != SQLITE_CONSTRAINT_PRIMARYKEY) {
        return false;
    }
    FormatableSQL check("SELECT * FROM setup WHERE key='%q'", key);
    try {
        RowSet rows(*this, check.getString());
        return rows.next();
    } catch (const DatabaseException&) {
        // A failed lookup counts as not tolerated, so the caller reports the original failure and
        // not this one.
        return false;
    }
}

int32_t Database::changes() const {
    return _handle ? sqlite3_changes(_handle) : 0;
}

int64_t Database::lastInsertRowId() const {
    return _handle ? sqlite3_last_insert_rowid(_handle) : 0;
}

bool Database::inTransaction() const {
    // SQLite turns autocommit off at BEGIN and back on at COMMIT or ROLLBACK.
    return _handle && !sqlite3_get_autocommit(_handle);
}
