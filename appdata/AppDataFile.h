#pragma once

#include <cstdint>
#include <string>

// The application-data file of the setup dialog (extension "sdb"): "EdbMagic", the 64-digit salted digest
// of its password and a zero byte (73 bytes), then the bytes of the app database, each combined by
// exclusive or with the scramble byte.
class AppDataFile {
public:
    static constexpr int32_t kHeaderSize = 73;
    static constexpr uint8_t kScramble = 0x5A;

    enum class Result {
        Loaded,
        // Shorter than the header, another magic, or a database that is not sound ("IDS_INVALID_FILE_FORMAT").
        InvalidFileFormat,
        // The password's digest differs from the file's ("IDS_INVALID_PASSWORD").
        InvalidPassword,
        // A file could not be read or written (the failure is written to the debug output).
        Failed,
    };

    // Writes the app database at appDbPath into a new file beside path behind the password's digest (the
    // empty password stands for none), renamed over path once complete. False, with the failure written to
    // the debug output, the old file kept and nothing left behind, when that fails.
    static bool save(const std::string& path, const std::string& appDbPath, const std::string& password);
    // Whether the file begins with a whole header of this format (the password is not checked).
    static bool hasHeader(const std::string& path);
    // Checks the file at path against the password and writes the database it carries to targetPath
    // ("app.sdb" of the data folder, replacing an older one) once it is sound against the database in use
    // at referencePath. Nothing is written unless it is Loaded.
    static Result load(const std::string& path, const std::string& password, const std::string& targetPath,
                       const std::string& referencePath);
    // Puts a loaded database in place before any table is opened: when pendingPath exists and is sound
    // against appDbPath, appDbPath is replaced by it; a pending file that is not sound is renamed aside
    // (rejectedPath) with a line in the debug log, and appDbPath stays. True when it was put in place.
    static bool installPending(const std::string& pendingPath, const std::string& appDbPath);
    static std::string rejectedPath(const std::string& pendingPath) { return pendingPath + ".rejected"; }

    // Whether the file is an SQLite database that passes its quick check, holds a table, and holds every
    // table of the reference database (when it exists) with all of its columns.
    static bool isSoundDatabase(const std::string& path, const std::string& referencePath);
};
