#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "appdata/Database.h"

// A settings file: the key/value table "setup", keys compared without regard to case, integers and truth
// values stored as integers, texts as texts, byte blocks as blobs. Failed statements throw
// DatabaseException unless said otherwise.
class SetupDatabase : public Database {
public:
    SetupDatabase() = default;
    // Opens (and creates) the file read-write.
    SetupDatabase(const std::string& path, int32_t busyTimeout);

    // Opens the file; a file without any table receives the setup table. Answers whether the file holds
    // the setup table (a file with other tables only is left as it is).
    bool openSetup(const std::string& path, int32_t busyTimeout, bool readOnly);
    void createSetupTable();

    // Readers insert the default when the key is missing.
    int32_t getInt(const char* key, int32_t defaultValue);
    bool getBool(const char* key, bool defaultValue);
    std::string getText(const char* key, const std::string& defaultValue);
    // Copies at most size bytes of the stored value into buffer and sets size to the stored length; when
    // the key is missing, stores the buffer's first size bytes.
    void* getBlob(const char* key, void* buffer, int32_t& size);

    // Setters update the key, or insert it when it is missing.
    void setInt(const char* key, int32_t value);
    void setBool(const char* key, bool value);
    void setText(const char* key, const std::string& text);
    void setBlob(const char* key, const void* bytes, int32_t size);

    // A plain insert (replace false) keeps a stored value; replace overwrites it.
    void insertInt(const char* key, int32_t value, bool replace);
    void insertBool(const char* key, bool value, bool replace);
    void insertText(const char* key, const std::string& text, bool replace);
    void insertBlob(const char* key, const void* bytes, int32_t size, bool replace);

    void remove(const char* key);
    void begin();
    void commit();
    void rollback();

    // The same without throwing: true on success.
    bool tryBegin();
    bool tryCommit();
    bool trySetInt(const char* key, int32_t value);
    bool trySetBool(const char* key, bool value);
    bool trySetText(const char* key, const std::string& text);
    bool trySetBlob(const char* key, const void* bytes, int32_t size);
    bool tryInsertInt(const char* key, int32_t value, bool replace);
    bool tryInsertBool(const char* key, bool value, bool replace);
    bool tryInsertText(const char* key, const std::string& text, bool replace);
    bool tryInsertBlob(const char* key, const void* bytes, int32_t size, bool replace);
    bool tryRemove(const char* key);

    // Copies every setting but the excluded keys into the settings file at path, which holds an empty
    // setup table. False, with the failure written to the debug output, when that fails.
    bool exportTo(const std::string& path, const std::set<std::string>& excluded);
    // Takes every setting of the settings file at path but those whose key begins with an excluded text
    // (in any letter case); keys the file does not hold are kept. False, with the failure written to the
    // debug output, when the file holds no readable setup table; a file that cannot be attached throws.
    bool importFrom(const std::string& path, const std::set<std::string>& excluded);
    // Reads the whole table ("db.setup" when attached) in row order and in key order; throws when that
    // fails.
    void checkTable(bool attached);

private:
    bool tryStep(const char* sql, const char* key, const void* bytes, int32_t size);
    void attach(const std::string& path);
    // Checks the main or the attached table, runs the copy statement with a WHERE of one exclusion per
    // excluded key, and detaches "db" in every case.
    bool copyAttached(bool checkAttachedTable, const char* copyStatement, const char* exclusion,
                      const std::set<std::string>& excluded);
};
