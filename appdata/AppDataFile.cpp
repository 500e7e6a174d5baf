/*
 * Packs the app database into a password-checked file and unpacks it again. save writes a header
 * and the scrambled database; load checks the header and the password digest, unscrambles the rest
 * and tests the resulting database; installPending later swaps a loaded database in for the one in
 * use. save and load write under a ".partial" name and rename only when the content is complete,
 * so the final name never shows a half-written file. Their file and database exceptions are logged
 * and turned into a plain result.
 */
#include "appdata/AppDataFile.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "appdata/Database.h"
#include "appdata/DatabaseException.h"
#include "appdata/DebugLogger.h"
#include "appdata/RowSet.h"
#include "appdata/SqlText.h"
#include "appdata/StoredSecrets.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/File.h"

namespace {
// Listed as characters to leave out the terminating zero: sizeof kMagic is 8, which is also the
// offset of the digest in the header.
constexpr char kMagic[8] = {'E', 'd', 'b', 'M', 'a', 'g', 'i', 'c'};

// Exclusive or undoes itself, so one function serves both directions: 0x53 becomes 0x09 when
// saved, and 0x09 becomes 0x53 when loaded.
void scramble(std::vector<uint8_t>& bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        bytes[i] ^= AppDataFile::kScramble;
    }
}

// Copies the rest of source to target in chunks, every byte scrambled.
void copyScrambled(File& source, File& target, uint32_t chunk) {
    std::vector<uint8_t> bytes(chunk);
    // Starts where the source stands, which in load is just behind the header. The last chunk is
    // usually shorter, so only the n bytes read are scrambled and written.
    for (uint32_t n; (n = source.read(bytes.data(), chunk)) > 0;) {
        scramble(bytes, n);
        target.write(bytes.data(), n);
    }
    target.flush();
}

std::string partialPath(const std::string& path) {
    return path + ".partial";
}

// Renames over the target; false, with the failure written to the debug output, when that fails.
bool replaceBy(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) {
        debugPrintln("%s cannot take the name %s: %s", from.c_str(), to.c_str(), error.message().c_str());
    }
    return !error;
}

// Reads the header; false when the file is shorter or carries another magic.
bool readHeader(File& source, std::array<uint8_t, AppDataFile::kHeaderSize>& header) {
    const auto size = static_cast<uint32_t>(header.size());
    uint32_t got = 0;
    // A read may deliver less than asked for, so it is repeated until the header is full or the
    // file ends.
    for (uint32_t n; got < size && (n = source.read(header.data() + got, size - got)) > 0;) {
        got += n;
    }
    return got == size && std::memcmp(header.data(), kMagic, sizeof kMagic) == 0;
}

// The tables of a database with their columns.
std::map<std::string, std::set<std::string>> tablesOf(Database& database) {
    std::map<std::string, std::set<std::string>> tables;
    {
        RowSet names(database, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%';");
        while (names.next()) {
            // The lookup alone creates the entry with an empty column set; the second loop fills
            // it once this query is finished.
            tables[names.getText(0)];
        }
    }
    for (auto& [name, columns] : tables) {
        RowSet info(database, SqlText("PRAGMA table_info(%Q);", name.c_str()).c_str());
        while (info.next()) {
            // Column 1 of table_info is the column's name; column 0 is its index.
            columns.insert(info.getText(1));
        }
    }
    return tables;
}
} // namespace

bool AppDataFile::isSoundDatabase(const std::string& path, const std::string& referencePath) {
    try {
        Database candidate;
        candidate.open(path, 0, true);
        {
            RowSet check(candidate, "PRAGMA quick_check;");
            // A sound database answers with the single row "ok"; problems come as other text,
            // possibly in several rows.
            if (!check.next() || std::strcmp(check.getText(0), "ok") != 0 || check.next()) {
                return false;
            }
        }
        const auto held = tablesOf(candidate);
        // SQLite takes a file of zero bytes for a valid empty database, so the quick check alone
        // would let it pass.
        if (held.empty()) {
            return false;
        }
        if (!File::exists(referencePath)) {
            return true;
        }
        Database reference;
        reference.open(referencePath, 5000, true);
        // The comparison goes one way: tables and columns that only the candidate has are
        // accepted, while one missing from it is not.
        for (const auto& [name, columns] : tablesOf(reference)) {
            const auto table = held.find(name);
            if (table == held.end()) {
                return false;
            }
            for (const std::string& column : columns) {
                if (!table->second.count(column)) {
                    return false;
                }
            }
        }
        return true;
    } catch (const DatabaseException& e) {
        // A file that is not a database at all ends here too, as its first query throws.
        debugPrintExceptionln(e);
        return false;
    }
}

bool AppDataFile::hasHeader(const std::string& path) {
    try {
        File source(path, File::OpenRead);
        std::array<uint8_t, kHeaderSize> header{};
        return readHeader(source, header);
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        return false;
    }
}

bool AppDataFile::save(const std::string& path, const std::string& appDbPath, const std::string& password) {
    const std::string partial = partialPath(path);
    // Clears what an interrupted run may have left, so that the new file starts empty.
    File::remove(partial);
    try {
        {
            // The inner scope closes both files before the rename below.
            File source(appDbPath, File::OpenRead);
            File target(partial, File::OpenRead | File::OpenWrite | File::OpenCreate);
            // Zeroed so that the last byte stays 0: 8 bytes of magic and 64 of digest fill indexes
            // 0 to 71, leaving index 72. The digest must not outgrow the 65 bytes behind the
            // magic.
            std::array<uint8_t, kHeaderSize> header{};
            std::memcpy(header.data(), kMagic, sizeof kMagic);
            const std::string digest = passwordDigest(password);
            std::memcpy(header.data() + sizeof kMagic, digest.data(), digest.size());
            target.write(header.data(), kHeaderSize);
            copyScrambled(source, target, 1024);
        }
        if (replaceBy(partial, path)) {
            return true;
        }
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
    }
    File::remove(partial);
    return false;
}

AppDataFile::Result AppDataFile::load(const std::string& path, const std::string& password,
                                      const std::string& targetPath, const std::string& referencePath) {
    const std::string partial = partialPath(targetPath);
    try {
        File source(path, File::OpenRead);
        std::array<uint8_t, kHeaderSize> header{};
        // Tested before the password, so that a foreign file is reported as such and not as a
        // wrong password.
        if (!readHeader(source, header)) {
            return Result::InvalidFileFormat;
        }
        const std::string digest = passwordDigest(password);
        if (std::memcmp(header.data() + sizeof kMagic, digest.data(), digest.size()) != 0) {
            return Result::InvalidPassword;
        }
        File::remove(partial);
        {
            File target(partial, File::OpenRead | File::OpenWrite | File::OpenCreate);
            copyScrambled(source, target, 10240);
        }
        // Tested under the partial name, so targetPath keeps its older file when the new one
        // fails.
        if (!isSoundDatabase(partial, referencePath)) {
            File::remove(partial);
            return Result::InvalidFileFormat;
        }
        if (replaceBy(partial, targetPath)) {
            return Result::Loaded;
        }
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
    }
    // Reached after an exception or a failed rename.
    File::remove(partial);
    return Result::Failed;
}

bool AppDataFile::installPending(const std::string& pendingPath, const std::string& appDbPath) {
    if (!File::exists(pendingPath)) {
        return false;
    }
    // Checked again, as the database in place may have changed since load compared against it.
    if (!isSoundDatabase(pendingPath, appDbPath)) {
        const std::string aside = rejectedPath(pendingPath);
        // Once renamed, the file is no longer found as pending and is not tried again at the next
        // call.
        const bool moved = replaceBy(pendingPath, aside);
        const std::string line = "The loaded application data " + pendingPath + " is not a sound database; " +
                                 (moved ? "kept as " + aside : std::string("left in place")) + ".";
        DebugLogger::getInstance()->log(line.c_str());
        return false;
    }
    return replaceBy(pendingPath, appDbPath);
}
