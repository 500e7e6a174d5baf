/*
 * Keeps a registry-like tree of keys and named text values in one text file. Nothing is cached:
 * each query parses the whole file, and each change parses it, edits the result in memory and
 * writes it all back. Writers take turns through a lock file, and the finished text replaces the
 * store by a rename, so readers need no lock and see either the old or the new contents. The tree
 * exists only in the key names, whose parts are separated by backslashes, and names compare
 * without regard to ASCII case.
 */
#include "platform/sys/RegistryStore.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace platform::sys {

namespace {

std::string configFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config";
}

// Folds ASCII letters only, whatever the locale, so the order of keys is the same in every
// process.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True only for real descendants: "Software\Dvr\View" is below "Software\Dvr", but "Software\Dvr2"
// and "Software\Dvr" itself are not. The length test also ensures that the separator can be read
// and that a name follows it.
bool isBelow(const std::string& key, const std::string& parent) {
    if (key.size() <= parent.size() + 1 || key[parent.size()] != '\\') {
        return false;
    }
    for (size_t i = 0; i < parent.size(); ++i) {
        if (lower(key[i]) != lower(parent[i])) {
            return false;
        }
    }
    return true;
}

// Text escapes keep one record per line: backslash, newline and the field separator '='.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '=': out += "\\e"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            // An escaped character other than n or e stands for itself, which covers the doubled
            // backslash. A single backslash at the very end is kept by the branch below.
            out += next == 'n' ? '\n' : next == 'e' ? '=' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A lock file beside the store, held for the whole read-change-write of one writer.
class FileLock {
public:
    // The lock is on a separate file because the rename gives the store a new file each time; a
    // lock on the store itself would stay with the replaced one. Opening anew for each lock makes
    // threads of one process exclude each other as well.
    explicit FileLock(const std::string& path) : _fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (_fd >= 0 && ::flock(_fd, LOCK_EX) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    // A copy would unlock and close the same descriptor a second time.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() {
        if (_fd >= 0) {
            ::flock(_fd, LOCK_UN);
            ::close(_fd);
        }
    }
    bool held() const { return _fd >= 0; }

private:
    int _fd;
};

} // namespace

bool RegistryStore::CaseLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

// Building a store touches no file; the folder and the files are made by the first change.
RegistryStore::RegistryStore() : RegistryStore(configFolder() + "/dvr-suite/registry") {}

RegistryStore::RegistryStore(std::string path) : _path(std::move(path)) {}

// File format: "[key]" lines, each followed by "name=value" lines; texts escaped.
RegistryStore::Keys RegistryStore::read() const {
    Keys keys;
    std::ifstream in(_path);
    std::string line;
    // Lines before the first header have no key to belong to and are skipped.
    Values* current = nullptr;
    while (std::getline(in, line)) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = &keys[unescape(line.substr(1, line.size() - 2))];
        } else if (current) {
            // An equals sign inside a name is stored as "\e", so the first one found is the
            // separator.
            size_t eq = line.find('=');
            if (eq != std::string::npos) {
                (*current)[unescape(line.substr(0, eq))] = unescape(line.substr(eq + 1));
            }
        }
    }
    return keys;
}

// Runs apply on the parsed contents and saves the result; false means that the store file was not
// replaced. apply must not change the store itself, as it would wait for the lock already held
// here.
template <typename Change> bool RegistryStore::change(Change&& apply) {
    std::error_code error;
    // The error is not looked at here: if the folder is missing, the lock file cannot be opened
    // and the change fails below.
    std::filesystem::create_directories(std::filesystem::path(_path).parent_path(), error);
    FileLock lock(_path + ".lock");
    if (!lock.held()) {
        return false;
    }
    // Must be read after the lock is taken, otherwise a change made by another writer in between
    // would be lost.
    Keys keys = read();
    apply(keys);
    std::ostringstream text;
    for (const auto& [key, values] : keys) {
        text << '[' << escape(key) << "]\n";
        for (const auto& [name, value] : values) {
            text << escape(name) << '=' << escape(value) << '\n';
        }
    }
    // Lies in the store's own folder, so the rename stays within one file system. The process
    // number is enough for a name, since the lock admits one writer at a time.
    std::string temporary = _path + ".new." + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << text.str();
        // Flushing brings write errors, such as a full disk, to light before the old store is
        // replaced. The inner block closes the file before the rename.
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    if (std::rename(temporary.c_str(), _path.c_str()) != 0) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

bool RegistryStore::setValue(const std::string& key, const std::string& name, const std::string& value) {
    return change([&](Keys& keys) { keys[key][name] = value; });
}

// Deleting something absent still succeeds, and the key remains even when its last value goes.
bool RegistryStore::deleteValue(const std::string& key, const std::string& name) {
    return change([&](Keys& keys) {
        if (auto found = keys.find(key); found != keys.end()) {
            found->second.erase(name);
        }
    });
}

bool RegistryStore::deleteTree(const std::string& key) {
    return change([&](Keys& keys) {
        for (auto it = keys.begin(); it != keys.end();) {
            // Neither name ordering before the other means they are equal. An entry stays only if
            // it differs from the key and is not below it.
            it = (CaseLess{}(it->first, key) || CaseLess{}(key, it->first)) && !isBelow(it->first, key)
                     ? std::next(it)
                     : keys.erase(it);
        }
    });
}

// None means that the key or the name is missing; a stored empty text comes back as an empty
// string.
std::optional<std::string> RegistryStore::value(const std::string& key, const std::string& name) const {
    Keys keys = read();
    auto found = keys.find(key);
    if (found == keys.end()) {
        return std::nullopt;
    }
    auto value = found->second.find(name);
    if (value == found->second.end()) {
        return std::nullopt;
    }
    return value->second;
}

bool RegistryStore::keyExists(const std::string& key) const {
    Keys keys = read();
    if (keys.count(key)) {
        return true;
    }
    // A key also exists when only a deeper key was stored: "Software\Dvr" alone makes "Software"
    // exist.
    for (const auto& entry : keys) {
        if (isBelow(entry.first, key)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> RegistryStore::subKeys(const std::string& key) const {
    std::vector<std::string> names;
    for (const auto& entry : read()) {
        if (isBelow(entry.first, key)) {
            // For the key "Software", the entry "Software\Dvr\View" leaves "Dvr\View" and then
            // "Dvr", so only direct children are named, even those without an entry of their own.
            std::string rest = entry.first.substr(key.size() + 1);
            rest = rest.substr(0, rest.find('\\'));
            auto same = [&](const std::string& name) { return !CaseLess{}(name, rest) && !CaseLess{}(rest, name); };
            // Several entries can share one child, so each name is added once, in the spelling met
            // first.
            if (std::none_of(names.begin(), names.end(), same)) {
                names.push_back(rest);
            }
        }
    }
    return names;
}

} // namespace platform::sys
