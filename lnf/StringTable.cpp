/*
 * Reads bracketed keys and the double-quoted values after them into a map of wide strings. A key
 * line sets the pending key, the next quoted value uses it up, and a value without a pending key
 * is dropped.
 */
#include "lnf/StringTable.h"

#include <fstream>

#include "basekit/PathLookup.h"
#include "platform/sys/CodePage.h"

namespace {
// A stored value is at most this many UTF-16 units.
constexpr size_t kMaxValueUnits = 511;

// Lives as long as the program, so getString can return it by reference.
const std::wstring kMissing = L"####";

// Drops everything from the line's last carriage return on, then the spaces at both ends (tabs stay).
std::string trimmed(std::string line) {
    // The file is read in binary mode, so CRLF line ends leave a carriage return here.
    if (const size_t cr = line.rfind('\r'); cr != std::string::npos) {
        line.erase(cr);
    }
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = line.find_last_not_of(' ');
    return line.substr(first, last - first + 1);
}

// UTF-8 to wide text, cut at 511 UTF-16 units (a pair of surrogates is never split).
std::wstring storedValue(const std::string& utf8) {
    std::u16string units = platform::sys::wideToUtf16(platform::sys::utf8ToWide(utf8));
    if (units.size() > kMaxValueUnits) {
        size_t length = kMaxValueUnits;
        // If unit 511 is a high surrogate, its partner is unit 512 and would be cut off, so only
        // 510 units are kept.
        const char16_t last = units[length - 1];
        if (last >= 0xD800 && last <= 0xDBFF) {
            --length;
        }
        units.resize(length);
    }
    return platform::sys::utf16ToWide(units);
}
} // namespace

void StringTable::load(const std::wstring& path) {
    readFile(path);
}

void StringTable::clear() {
    _strings.clear();
}

void StringTable::readFile(const std::wstring& path) {
    _strings.clear();
    std::ifstream in(lookupPath(platform::sys::wideToUtf8(path)), std::ios::binary);
    if (!in) {
        return;
    }
    std::string key;
    bool hasKey = false;
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        // Brackets are tested before quotes, so in [IDS_A] "Text" the quoted part is ignored. A
        // second key line before any value replaces the first.
        if (const size_t open = line.find('['); open != std::string::npos) {
            if (const size_t close = line.find(']', open + 1); close != std::string::npos) {
                key = line.substr(open + 1, close - open - 1);
                hasKey = true;
            }
            continue;
        }
        const size_t quote = line.find('"');
        if (quote == std::string::npos) {
            continue;
        }
        std::string value;
        bool complete = false;
        if (const size_t end = line.find('"', quote + 1); end != std::string::npos) {
            value = line.substr(quote + 1, end - quote - 1);
            complete = true;
        } else {
            // The value goes on over the following lines up to the next double quote.
            value = line.substr(quote + 1) + '\n';
            // Continuation lines are trimmed too, but ';' and '[' have no special meaning in them.
            // A value opened as "one and closed on the next line as two" becomes one, a newline,
            // then two.
            while (std::getline(in, raw)) {
                const std::string next = trimmed(raw);
                if (const size_t end = next.find('"'); end != std::string::npos) {
                    value += next.substr(0, end);
                    complete = true;
                    break;
                }
                value += next + '\n';
            }
        }
        // A value still open at the end of the file is dropped; a repeated key keeps its last
        // value.
        if (hasKey && complete) {
            _strings[key] = storedValue(value);
        }
        key.clear();
        hasKey = false;
    }
}

const std::wstring& StringTable::getString(const std::string& key) const {
    const auto found = _strings.find(key);
    return found == _strings.end() ? kMissing : found->second;
}
