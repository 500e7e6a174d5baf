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
        // Shorter than the header, or another magic ("IDS_INVALID_FILE_FORMAT").
        InvalidFileFormat,
        // The password's digest differs from the file's ("IDS_INVALID_PASSWORD").
        InvalidPassword,
        // A file could not be read or written (the failure is written to the debug output).
        Failed,
    };

    // Writes the app database at appDbPath into a new file at path (an existing one is replaced) behind
    // the password's digest; the empty password stands for none. False, with the failure written to the
    // debug output and no file left behind, when that fails.
    static bool save(const std::string& path, const std::string& appDbPath, const std::string& password);
    // Checks the file at path against the password and writes the database it carries to targetPath
    // ("app.sdb" of the data folder, replacing an older one). Nothing is written unless it is Loaded.
    static Result load(const std::string& path, const std::string& password, const std::string& targetPath);
    // Puts a loaded database in place before any table is opened: when pendingPath exists, appDbPath is
    // deleted and pendingPath takes its name. True when it did.
    static bool installPending(const std::string& pendingPath, const std::string& appDbPath);
};
