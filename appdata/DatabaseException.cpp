/*
 * Turns the state of a SQLite connection into an exception that owns its texts. The base class
 * receives null for message and extra, and the overridden getters serve the copies kept here.
 */
#include "appdata/DatabaseException.h"

#include <sqlite3.h>

namespace {
int32_t connectionCode(sqlite3* connection) {
    // Without a connection there is no code to ask for, so SQLITE_MISUSE stands in and the
    // exception still carries an error code.
    return connection ? sqlite3_errcode(connection) : SQLITE_MISUSE;
}

const char* connectionMessage(sqlite3* connection) {
    return connection ? sqlite3_errmsg(connection) : "database is not open";
}
} // namespace

DatabaseException::DatabaseException(const char* className, const char* file, int32_t line,
                                     const char* function, sqlite3* connection, const char* extra)
    : Exception(className, file, line, function, connectionCode(connection), nullptr, nullptr),
      _messageText(connectionMessage(connection)), _extraText(extra ? extra : "") {}

DatabaseException::DatabaseException(const Exception& other)
    : Exception(other.getClassName(), other.getFile(), other.getLine(), other.getFunction(), other.getCode(),
                nullptr, nullptr),
      _messageText(other.getMessage()), _extraText(other.getExtra()) {}
