/*
 * Wraps one SQLite statement through preparing, binding, running and resetting. A null handle
 * means nothing is prepared: binds then return SQLITE_MISUSE, and execute throws. A failed run
 * finalises the statement, so it has to be prepared again, while after a successful run reset
 * makes it ready for new values.
 */
#include "appdata/Statement.h"

#include <cstring>

#include <sqlite3.h>

#include "appdata/Database.h"
#include "appdata/DatabaseException.h"

Statement::Statement(Database& database, const char* sql) : _database(database) {
    if (sql) {
        prepare(sql);
    }
}

Statement::~Statement() {
    finalize();
}

void Statement::prepare(const char* sql) {
    finalize();
    sqlite3* handle = _database.handle();
    if (!handle || sqlite3_prepare_v2(handle, sql, static_cast<int>(std::strlen(sql)), &_statement,
                                      nullptr) != SQLITE_OK) {
        sqlite3_finalize(_statement);
        _statement = nullptr;
        throw DatabaseException("DatabaseException", "..\\Statement", 28, __PRETTY_FUNCTION__, handle, sql);
    }
}

void Statement::finalize() {
    if (_statement) {
        sqlite3_finalize(_statement);
        _statement = nullptr;
    }
}

// sqlite3_reset alone keeps the bound values, so they are cleared separately.
void Statement::reset() {
    if (_statement) {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
}

void Statement::execute() {
    // A statement that returns a row gives SQLITE_ROW here, which counts as a failure.
    if (_statement && sqlite3_step(_statement) == SQLITE_DONE) {
        return;
    }
    // Built before finalising, so that the handle is passed on before another SQLite call touches
    // it.
    DatabaseException failure("DatabaseException", "..\\Statement", 48, __PRETTY_FUNCTION__,
                              _statement ? _database.handle() : nullptr, nullptr);
    finalize();
    throw failure;
}

bool Statement::tryExecute() {
    if (_statement && sqlite3_step(_statement) == SQLITE_DONE) {
        return true;
    }
    finalize();
    return false;
}

int Statement::bindInt(int32_t position, int32_t value) {
    return _statement ? sqlite3_bind_int(_statement, position, value) : SQLITE_MISUSE;
}

// A null text binds SQL NULL; otherwise the length is in bytes, without the terminator.
int Statement::bindText(int32_t position, const char* text) {
    return _statement ? sqlite3_bind_text(_statement, position, text,
                                          text ? static_cast<int>(std::strlen(text)) : 0, SQLITE_STATIC)
                      : SQLITE_MISUSE;
}

int Statement::bindBlob(int32_t position, const void* bytes, int32_t size) {
    return _statement ? sqlite3_bind_blob(_statement, position, bytes, size, SQLITE_STATIC) : SQLITE_MISUSE;
}

int Statement::bindInt(const char* name, int32_t value) {
    return bindInt(positionOf(name), value);
}

int Statement::bindText(const char* name, const char* text) {
    return bindText(positionOf(name), text);
}

int Statement::bindBlob(const char* name, const void* bytes, int32_t size) {
    return bindBlob(positionOf(name), bytes, size);
}

// Parameter positions start at 1, so 0 stands for an unknown name.
int32_t Statement::positionOf(const char* name) const {
    return _statement ? sqlite3_bind_parameter_index(_statement, name) : 0;
}
