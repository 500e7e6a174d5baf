#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::sys {

// Read-only INI file with the lookup rules of the Windows profile functions: section and key
// names match without regard to case, the first match wins, values are trimmed and lose one pair
// of enclosing quotes, and lines starting with ';' are comments.
class IniFile {
public:
    // A missing or unreadable file reads as empty.
    explicit IniFile(const std::string& path);

    // Missing key or empty value: the default. Else the leading decimal number, 0 when none.
    int getInt(const char* section, const char* key, int defaultValue) const;
    // Missing key: the default. The answer is cut to maxLength characters.
    std::string getString(const char* section, const char* key, const char* defaultValue,
                          std::size_t maxLength) const;

private:
    struct Entry {
        std::string section, key, value;
    };
    const std::string* find(const char* section, const char* key) const;

    std::vector<Entry> _entries;
};

} // namespace platform::sys
