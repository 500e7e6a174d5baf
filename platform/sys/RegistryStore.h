#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::sys {

// The per-user registry store: keys as backslash-separated paths (compared without regard to ASCII
// case), each with named text values ("" is the default value). The file lives under
// $XDG_CONFIG_HOME (else ~/.config); every change re-reads the file under an advisory lock, applies
// itself, writes a new file and renames it over the old one, so concurrent writers lose nothing.
class RegistryStore {
public:
    // The default store of the user: <config>/dvr-suite/registry.
    RegistryStore();
    explicit RegistryStore(std::string path);

    const std::string& path() const { return _path; }

    // Each change returns false when the file cannot be locked or written.
    bool setValue(const std::string& key, const std::string& name, const std::string& value);
    bool deleteValue(const std::string& key, const std::string& name);
    // Removes the key, its values and every key below it.
    bool deleteTree(const std::string& key);

    std::optional<std::string> value(const std::string& key, const std::string& name) const;
    bool keyExists(const std::string& key) const;
    // The names of the direct sub-keys, as stored.
    std::vector<std::string> subKeys(const std::string& key) const;

private:
    struct CaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Values = std::map<std::string, std::string>;
    using Keys = std::map<std::string, Values, CaseLess>;

    template <typename Change> bool change(Change&& apply);
    Keys read() const;

    std::string _path;
};

} // namespace platform::sys
