/*
 * Loads a storage group's descriptor from JSON text. read opens the file, collects its bytes and
 * hands them to readText, which checks the required entries before it fills the fields. After
 * success the file stays open until close(); after a failure the fields may still hold values of
 * an earlier descriptor, so use them only when true came back.
 */
#include "vazava/StorageGroupFile.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "platform/sys/CodePage.h"
#include "vazava/JsonNode.h"

int32_t StorageGroupFile::decimalOf(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping at 2147483648, one above the int32 maximum, keeps value from overflowing on
        // long input and still lets a minus sign reach the int32 minimum: "-9999999999" gives
        // -2147483648, while "9999999999" is cut to 2147483647 below.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

bool StorageGroupFile::read(const std::string& path) {
    _storageFiles.clear();
    _path = path;
    const std::wstring wide = platform::sys::ansiToWide(path);
    try {
        if (!WinFile::exists(wide.c_str())) {
            return false;
        }
        _file.open(wide.c_str(), 0, 0);
    } catch (const SystemException& e) {
        debugPrintExceptionln(e);
        return false;
    }
    const uint64_t size = _file.size();
    if (size > MaxSize) {
        debugPrintln("storage group descriptor too large: %s", path.c_str());
        _file.close();
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    size_t done = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the text is full or a
    // read yields nothing.
    while (done < text.size()) {
        const int32_t n = _file.read(text.data() + done, static_cast<uint32_t>(text.size() - done));
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    text.resize(done);
    if (!readText(text)) {
        _file.close();
        return false;
    }
    return true;
}

bool StorageGroupFile::readText(const std::string& text) {
    _storageFiles.clear();
    const JsonNode root = JsonNode::parse(text);
    // LastStorageID and StorageFiles may be absent; these four entries may not.
    if (root.childText("Magic") != "StorageGroupFile" || root.childText("Version").empty() ||
        root.childText("LastRecordingSectionID").empty() || root.childText("RepositoryID").empty()) {
        return false;
    }
    _version = root.childText("Version");
    _repositoryID = UniqueID(root.childText("RepositoryID").c_str());
    _lastStorageID = UniqueID(root.childText("LastStorageID").c_str());
    _lastRecordingSectionID = decimalOf(root.childText("LastRecordingSectionID"));
    root.childTexts("StorageFiles", _storageFiles);
    return true;
}
