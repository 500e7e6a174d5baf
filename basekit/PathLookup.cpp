#include "basekit/PathLookup.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cwctype>
#include <locale.h>
#include <memory>
#include <optional>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {
// Case mapping independent of the process locale; null when the system has no UTF-8 C locale.
locale_t caseLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}

// The length of the UTF-8 sequence that the byte starts, 0 for a byte that starts none.
size_t sequenceLength(uint8_t lead) {
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    return (lead & 0xF8) == 0xF0 ? 4 : 0;
}

// Decodes UTF-8; a byte that does not start a valid sequence stands for itself (as 0xDC00 + byte),
// so names that are not UTF-8 never match each other by accident.
std::u32string decode(const std::string& text) {
    static constexpr uint8_t leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t length = sequenceLength(lead);
        bool valid = length > 0 && i + length <= text.size();
        char32_t code = lead & leadMask[length];
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (valid) {
            out.push_back(code);
            i += length;
        } else {
            out.push_back(0xDC00 + lead);
            ++i;
        }
    }
    return out;
}

std::u32string folded(const std::string& name) {
    std::u32string text = decode(name);
    const locale_t locale = caseLocale();
    for (char32_t& c : text) {
        if (locale) {
            c = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
        } else if (c >= U'a' && c <= U'z') {
            c -= U'a' - U'A';
        }
    }
    return text;
}

bool present(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The entry of the folder that equals the name without regard to case (the first in byte order when
// several do).
std::optional<std::string> findEntry(const std::string& folder, const std::string& name) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                                  ::closedir);
    if (!dir) {
        return std::nullopt;
    }
    const std::u32string wanted = folded(name);
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string candidate = entry->d_name;
        if ((!found || candidate < *found) && folded(candidate) == wanted) {
            found = candidate;
        }
    }
    return found;
}
} // namespace

std::string lookupPath(const std::string& path) {
    const int savedError = errno;
    if (path.empty() || present(path) || errno != ENOENT) {
        errno = savedError;
        return path;
    }
    std::vector<std::string> parts;
    for (size_t start = 0; start <= path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) {
            parts.push_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    std::string resolved = path.front() == '/' ? "/" : "";
    size_t i = 0;
    for (; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == "." || part == ".." || present(join(resolved, part))) {
            resolved = join(resolved, part);
            continue;
        }
        const std::optional<std::string> entry = findEntry(resolved, part);
        if (!entry) {
            break;
        }
        resolved = join(resolved, *entry);
    }
    for (; i < parts.size(); ++i) {
        resolved = join(resolved, parts[i]);
    }
    if (path.back() == '/' && resolved.back() != '/') {
        resolved += '/';
    }
    errno = savedError;
    return resolved;
}
