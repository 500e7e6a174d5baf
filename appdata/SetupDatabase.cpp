/*
 * Keeps settings as key/value rows in SQLite and copies them between files. Writes come in two
 * families with the same statements: one throws on failure, the other answers false. Setters run
 * an UPDATE and fall back to an insert when no row matched; readers insert the default when they
 * find no row, so a read can write. Transfers attach the second file as "db", check the source
 * table, copy with a single statement and detach again.
 */
#include "appdata/SetupDatabase.h"

#include <algorithm>
#include <cstring>

#include <sqlite3.h>

#include "appdata/DatabaseException.h"
#include "appdata/RowSet.h"
#include "appdata/SqlText.h"
#include "appdata/Statement.h"
#include "basekit/DebugOutput.h"

namespace {
// The empty text leaves a plain INSERT, which does not overwrite a key already present.
const char* orReplace(bool replace) {
    return replace ? "OR REPLACE" : "";
}
} // namespace

SetupDatabase::SetupDatabase(const std::string& path, int32_t busyTimeout) {
    openSetup(path, busyTimeout, false);
}

bool SetupDatabase::openSetup(const std::string& path, int32_t busyTimeout, bool readOnly) {
    open(path, busyTimeout, readOnly);
    std::set<std::string> tables;
    tableNames(tables);
    // A new file has no tables yet. When such a file is opened read-only, the create statement
    // throws instead of true being returned.
    if (tables.empty()) {
        createSetupTable();
        return true;
    }
    return tables.count("setup") > 0;
}

void SetupDatabase::createSetupTable() {
    // The value column has no declared type, so SQLite keeps 5 as an integer and '5' as a text;
    // integers must therefore go into the SQL unquoted. NOCASE makes "display/font" and
    // "display/Font" the same key for lookups and for UNIQUE.
    execute("CREATE TABLE setup(key text NOT NULL COLLATE NOCASE,value NOT NULL DEFAULT '',UNIQUE(key));");
    execute("CREATE UNIQUE INDEX setup_idx ON setup(key);");
}

// On a missing key, a call with default 10 leaves a row with 10, and a later call with another
// default still gets 10. The inner block ends the query before the insert runs.
int32_t SetupDatabase::getInt(const char* key, int32_t defaultValue) {
    {
        RowSet rows(*this, SqlText("SELECT value FROM setup WHERE key='%q';", key).c_str());
        if (rows.next()) {
            return rows.getInt(0);
        }
    }
    insertInt(key, defaultValue, false);
    return defaultValue;
}

bool SetupDatabase::getBool(const char* key, bool defaultValue) {
    return getInt(key, defaultValue ? 1 : 0) != 0;
}

std::string SetupDatabase::getText(const char* key, const std::string& defaultValue) {
    {
        RowSet rows(*this, SqlText("SELECT value FROM setup WHERE key='%q';", key).c_str());
        if (rows.next()) {
            return rows.getString(0);
        }
    }
    insertText(key, defaultValue, false);
    return defaultValue;
}

// The size is both input and output. With a 16-byte buffer and 20 stored bytes, 16 are copied and
// size becomes 20, so a size larger than the one passed in means the data was cut. For a stored
// key, a size of 0 copies nothing and just fetches the length.
void* SetupDatabase::getBlob(const char* key, void* buffer, int32_t& size) {
    {
        RowSet rows(*this, SqlText("SELECT value FROM setup WHERE key='%q';", key).c_str());
        if (rows.next()) {
            const int32_t stored = rows.getBytes(0);
            const void* bytes = rows.getBlob(0);
            if (bytes && size > 0) {
                std::memcpy(buffer, bytes, static_cast<size_t>(std::min(size, stored)));
            }
            size = stored;
            return buffer;
        }
    }
    insertBlob(key, buffer, size, false);
    return buffer;
}

void SetupDatabase::setInt(const char* key, int32_t value) {
    execute(SqlText("UPDATE setup SET value=%d WHERE key='%q'", value, key).c_str(), key);
    // SQLite counts a matched row even if its value stays the same, so 0 after a successful UPDATE
    // means the key is missing.
    if (changes() == 0) {
        insertInt(key, value, false);
    }
}

void SetupDatabase::setBool(const char* key, bool value) {
    setInt(key, value ? 1 : 0);
}

void SetupDatabase::setText(const char* key, const std::string& text) {
    execute(SqlText("UPDATE setup SET value='%q' WHERE key='%q'", text.c_str(), key).c_str(), key);
    if (changes() == 0) {
        insertText(key, text, false);
    }
}

// Binds the bytes as a parameter, because SQL text could not carry zero bytes. tryStep reports
// failure by its result, so the throw here gives blobs the same contract as the other setters.
void SetupDatabase::setBlob(const char* key, const void* bytes, int32_t size) {
    const SqlText sql("UPDATE setup SET value=:value WHERE key='%q'", key);
    if (!tryStep(sql.c_str(), key, bytes, size)) {
        throw DatabaseException("DatabaseException", "..\\Statement", 48, __PRETTY_FUNCTION__, handle(),
                                sql.c_str());
    }
    if (changes() == 0) {
        insertBlob(key, bytes, size, false);
    }
}

void SetupDatabase::insertInt(const char* key, int32_t value, bool replace) {
    execute(SqlText("INSERT %s INTO setup VALUES ('%q', %d)", orReplace(replace), key, value).c_str(), key);
}

void SetupDatabase::insertBool(const char* key, bool value, bool replace) {
    insertInt(key, value ? 1 : 0, replace);
}

void SetupDatabase::insertText(const char* key, const std::string& text, bool replace) {
    execute(
        SqlText("INSERT %s INTO setup VALUES ('%q', '%q')", orReplace(replace), key, text.c_str()).c_str(),
        key);
}

void SetupDatabase::insertBlob(const char* key, const void* bytes, int32_t size, bool replace) {
    const SqlText sql("INSERT %s INTO setup VALUES ('%q', :value)", orReplace(replace), key);
    if (!tryStep(sql.c_str(), key, bytes, size)) {
        throw DatabaseException("DatabaseException", "..\\Statement", 48, __PRETTY_FUNCTION__, handle(),
                                sql.c_str());
    }
}

void SetupDatabase::remove(const char* key) {
    execute(SqlText("DELETE FROM setup WHERE key='%q'", key).c_str());
}

void SetupDatabase::begin() {
    execute("BEGIN;");
}

void SetupDatabase::commit() {
    execute("COMMIT;");
}

void SetupDatabase::rollback() {
    // SQLite ends the transaction itself on some errors, such as a full disk, and a ROLLBACK
    // without one would fail and throw.
    if (inTransaction()) {
        execute("ROLLBACK;");
    }
}

bool SetupDatabase::tryBegin() {
    return tryExecute("BEGIN;");
}

bool SetupDatabase::tryCommit() {
    return tryExecute("COMMIT;");
}

bool SetupDatabase::trySetInt(const char* key, int32_t value) {
    if (!tryExecute(SqlText("UPDATE setup SET value=%d WHERE key='%q'", value, key).c_str(), key)) {
        return false;
    }
    // The insert runs just when the UPDATE succeeded without changing a row.
    return changes() > 0 || tryInsertInt(key, value, false);
}

bool SetupDatabase::trySetBool(const char* key, bool value) {
    return trySetInt(key, value ? 1 : 0);
}

bool SetupDatabase::trySetText(const char* key, const std::string& text) {
    if (!tryExecute(SqlText("UPDATE setup SET value='%q' WHERE key='%q'", text.c_str(), key).c_str(), key)) {
        return false;
    }
    return changes() > 0 || tryInsertText(key, text, false);
}

bool SetupDatabase::trySetBlob(const char* key, const void* bytes, int32_t size) {
    if (!tryStep(SqlText("UPDATE setup SET value=:value WHERE key='%q'", key).c_str(), key, bytes, size)) {
        return false;
    }
    return changes() > 0 || tryInsertBlob(key, bytes, size, false);
}

bool SetupDatabase::tryInsertInt(const char* key, int32_t value, bool replace) {
    return tryExecute(
        SqlText("INSERT %s INTO setup VALUES ('%q', %d)", orReplace(replace), key, value).c_str(), key);
}

bool SetupDatabase::tryInsertBool(const char* key, bool value, bool replace) {
    return tryInsertInt(key, value ? 1 : 0, replace);
}

bool SetupDatabase::tryInsertText(const char* key, const std::string& text, bool replace) {
    return tryExecute(
        SqlText("INSERT %s INTO setup VALUES ('%q', '%q')", orReplace(replace), key, text.c_str()).c_str(),
        key);
}

bool SetupDatabase::tryInsertBlob(const char* key, const void* bytes, int32_t size, bool replace) {
    return tryStep(SqlText("INSERT %s INTO setup VALUES ('%q', :value)", orReplace(replace), key).c_str(),
                   key, bytes, size);
}

bool SetupDatabase::tryRemove(const char* key) {
    return tryExecute(SqlText("DELETE FROM setup WHERE key='%q'", key).c_str());
}

// Prepares, binds and runs one blob statement. An exception on the way is answered with false; a
// run that fails without one is answered with isTolerated(key), so true does not always mean that
// a row was written.
bool SetupDatabase::tryStep(const char* sql, const char* key, const void* bytes, int32_t size) {
    try {
        Statement statement(*this, sql);
        // A null blob would violate the value's NOT NULL; an empty block is stored as an empty blob.
        static const uint8_t none = 0;
        statement.bindBlob(":value", bytes && size > 0 ? bytes : &none, std::max(size, 0));
        if (statement.tryExecute()) {
            return true;
        }
    } catch (const DatabaseException&) {
        return false;
    }
    return isTolerated(key);
}

void SetupDatabase::attach(const std::string& path) {
    execute(SqlText("ATTACH DATABASE '%q' AS db;", path.c_str()).c_str());
}

bool SetupDatabase::exportTo(const std::string& path, const std::set<std::string>& excluded) {
    // A failed attach returns before copyAttached, since there is no "db" to detach; importFrom
    // lets the same failure throw.
    try {
        attach(path);
    } catch (const DatabaseException& e) {
        debugPrintExceptionln(e);
        return false;
    }
    return copyAttached(false, "INSERT INTO db.setup SELECT * FROM main.setup", "%skey <> '%q'", excluded);
}

bool SetupDatabase::importFrom(const std::string& path, const std::set<std::string>& excluded) {
    attach(path);
    // After formatting, %% is a single %, which gives key NOT LIKE 'Version%' for the key
    // "Version".
    return copyAttached(true, "INSERT OR REPLACE INTO main.setup SELECT * FROM db.setup", "%skey NOT LIKE '%q%%'",
                        excluded);
}

bool SetupDatabase::copyAttached(bool checkAttachedTable, const char* copyStatement, const char* exclusion,
                                 const std::set<std::string>& excluded) {
    bool result = true;
    try {
        checkTable(checkAttachedTable);
        SqlText copy("%s", copyStatement);
        // The first exclusion opens the WHERE and later ones join with AND: on export, keys a and
        // b give WHERE key <> 'a' AND key <> 'b'. An empty set adds no WHERE and copies every row.
        const char* joint = " WHERE ";
        for (const std::string& key : excluded) {
            copy.append(exclusion, joint, key.c_str());
            joint = " AND ";
        }
        copy.append(";");
        execute(copy.c_str());
    } catch (const DatabaseException& e) {
        debugPrintExceptionln(e);
        result = false;
    }
    // Runs after success and logged failure alike, because a "db" left attached would make the
    // next attach fail. Its own failure does not change the result.
    tryExecute("DETACH DATABASE db;");
    return result;
}

void SetupDatabase::checkTable(bool attached) {
    const char* table = attached ? "db.setup" : "setup";
    {
        RowSet count(*this, SqlText("SELECT count(*) FROM %s;", table).c_str());
        count.next();
    }
    // The rows are read just to make SQLite visit them: the plain pass walks the table, while the
    // ordered one can go through an index on key, so a read error in either surfaces as an
    // exception.
    for (const char* order : {"", " ORDER BY key"}) {
        RowSet rows(*this, SqlText("SELECT * FROM %s%s;", table, order).c_str());
        while (rows.next()) {
            rows.getText(0);
        }
    }
}
