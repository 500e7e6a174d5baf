#pragma once

#include <map>
#include <string>

// The texts of one language, by their IDS_ keys, read from a ".lng" file.
class StringTable {
public:
    StringTable() = default;
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;
    virtual ~StringTable() = default;

    // Reads the file (UTF-8 path) into the table.
    virtual void load(const std::wstring& path);
    virtual void clear();
    // Empties the table, then reads the file; a file that cannot be opened leaves the table empty.
    virtual void readFile(const std::wstring& path);

    // The text of the key, or "####" when the key is absent. Valid until the table is loaded or cleared.
    const std::wstring& getString(const std::string& key) const;

    const std::map<std::string, std::wstring>& strings() const { return _strings; }

private:
    std::map<std::string, std::wstring> _strings;
};
