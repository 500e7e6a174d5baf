#pragma once

#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gfx {

// GDI+ status values that font loading answers.
constexpr int32_t kStatusOk = 0;
constexpr int32_t kStatusFileNotFound = 10;

// Font files loaded for this process (GDI+'s private font collection). The faces stay available while
// the collection lives.
class PrivateFontCollection {
public:
    PrivateFontCollection() = default;
    PrivateFontCollection(const PrivateFontCollection&) = delete;
    PrivateFontCollection& operator=(const PrivateFontCollection&) = delete;
    ~PrivateFontCollection();

    // kStatusOk, or kStatusFileNotFound when the file is missing or holds no font (UTF-8 path).
    int32_t addFontFile(const std::string& path);
    // Whether a file of the collection holds the family (case-insensitive).
    bool hasFamily(const std::wstring& family) const;

private:
    std::vector<int> _ids;
    QStringList _families;
};

} // namespace platform::gfx
