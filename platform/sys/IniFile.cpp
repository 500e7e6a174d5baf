/*
 * Reads a whole INI file once into a flat list of section, key and value, and answers each lookup
 * by scanning that list from the start. File order is kept, which is what makes the first match
 * win. Number and text lookups share the scan but treat an empty value differently: the number
 * falls back to the default, the text stays empty.
 */
#include "platform/sys/IniFile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <strings.h>

namespace platform::sys {

namespace {

std::string trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Runs after trimming, so blanks inside the quotes survive. A lone quote or two unlike quotes stay
// as they are.
std::string unquote(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::IniFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line, section;
    bool first = true;
    while (std::getline(in, line)) {
        // Trimming would not remove a UTF-8 byte order mark, and a "[" behind it would not be seen
        // as a section start.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        first = false;
        // The file is opened as binary, so this also removes the carriage return of Windows line
        // ends.
        line = trim(line);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            std::size_t close = line.find(']');
            // "[ Main ] x" gives "Main"; without a closing bracket the rest of the line is the
            // name.
            section = trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            continue;
        }
        // Only the first equals sign separates, so "a=b=c" is key "a" with value "b=c". Keys
        // before any header belong to the section with the empty name.
        std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        _entries.push_back({section, trim(line.substr(0, equals)), unquote(trim(line.substr(equals + 1)))});
    }
}

// The pointer leads into the entry list and is valid only as long as this object.
const std::string* IniFile::find(const char* section, const char* key) const {
    for (const Entry& entry : _entries)
        if (strcasecmp(entry.section.c_str(), section) == 0 && strcasecmp(entry.key.c_str(), key) == 0)
            return &entry.value;
    return nullptr;
}

int IniFile::getInt(const char* section, const char* key, int defaultValue) const {
    const std::string* value = find(section, key);
    if (value == nullptr || value->empty())
        return defaultValue;
    std::size_t at = 0;
    bool negative = false;
    if ((*value)[at] == '-' || (*value)[at] == '+')
        negative = (*value)[at++] == '-';
    long long number = 0;
    // Capping at every step keeps long digit runs from overflowing: 99999999999 gives 2147483647,
    // and with a minus sign -2147483647. "12abc" gives 12.
    for (; at < value->size() && std::isdigit(static_cast<unsigned char>((*value)[at])); ++at)
        number = std::min<long long>(number * 10 + ((*value)[at] - '0'), INT_MAX);
    return static_cast<int>(negative ? -number : number);
}

std::string IniFile::getString(const char* section, const char* key, const char* defaultValue,
                               std::size_t maxLength) const {
    const std::string* value = find(section, key);
    std::string answer = value != nullptr ? *value : std::string(defaultValue);
    if (answer.size() > maxLength)
        answer.resize(maxLength);
    return answer;
}

} // namespace platform::sys
