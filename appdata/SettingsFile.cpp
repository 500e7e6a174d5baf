/*
 * Checks, loads and saves settings files around the store's own import and export. Loading first
 * checks the whole file through a separate SetupDatabase and calls the store just when that
 * passes. Saving builds the new file under a temporary name and renames it last, so the old file
 * stays in place until a complete one replaces it. Database exceptions are logged and answered
 * with false.
 */
#include "appdata/SettingsFile.h"

#include <sqlite3.h>

#include <filesystem>

#include "appdata/AbstractSetup.h"
#include "appdata/DatabaseException.h"
#include "appdata/SetupDatabase.h"
#include "appdata/SetupLimits.h"
#include "basekit/DebugOutput.h"
#include "basekit/File.h"

namespace {
// A value of the limit's type within its range: integers stored as integers.
bool fits(const SetupLimit& limit, sqlite3_stmt* row) {
    // Tested before the value is read, because SQLite would convert a text: 'abc' would come back
    // as 0 and could pass the limit.
    if (sqlite3_column_type(row, 1) != SQLITE_INTEGER) {
        return false;
    }
    return limit.allows(sqlite3_column_int64(row, 1));
}

bool rowsFit(SetupDatabase& file) {
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(file.handle(), "SELECT key, value FROM setup;", -1, &rows, nullptr) != SQLITE_OK) {
        sqlite3_finalize(rows);
        return false;
    }
    int step;
    bool fit = true;
    while (fit && (step = sqlite3_step(rows)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        // A key without a limit passes with whatever value it has.
        if (const SetupLimit* limit = key ? findSetupLimit(key) : nullptr) {
            fit = fits(*limit, rows);
        }
    }
    sqlite3_finalize(rows);
    // The loop also ends on a read error; SQLITE_DONE tells a complete pass from that.
    return fit && step == SQLITE_DONE;
}
} // namespace

namespace SettingsFile {
bool isAcceptable(const std::string& path) {
    if (!File::exists(path)) {
        return false;
    }
    try {
        SetupDatabase file;
        if (!file.openSetup(path, 0, true)) {
            return false;
        }
        file.checkTable(false);
        return rowsFit(file);
    } catch (const DatabaseException& e) {
        debugPrintExceptionln(e);
        return false;
    }
}

bool load(AbstractSetup& setup, const std::string& path) {
    if (!isAcceptable(path)) {
        return false;
    }
    try {
        return setup.importFrom(path);
    } catch (const DatabaseException& e) {
        debugPrintExceptionln(e);
        return false;
    }
}

std::string partialPath(const std::string& path) {
    return path + ".partial";
}

bool save(AbstractSetup& setup, const std::string& path) {
    const std::string partial = partialPath(path);
    // A leftover file could still hold rows, and the export's plain INSERT would clash with their
    // keys.
    File::remove(partial);
    bool written = false;
    try {
        { SetupDatabase file(partial, 0); }
        // The block above has created the empty setup table that the export inserts into.
        written = setup.exportTo(partial);
    } catch (const DatabaseException& e) {
        debugPrintExceptionln(e);
    }
    std::error_code error;
    if (written) {
        std::filesystem::rename(partial, path, error);
        if (!error) {
            return true;
        }
        debugPrintln("The settings file %s cannot take its name: %s", path.c_str(), error.message().c_str());
    }
    File::remove(partial);
    return false;
}
} // namespace SettingsFile
