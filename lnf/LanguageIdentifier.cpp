/*
 * Finds the language files of a folder and loads the one in use. Scanning borrows the single
 * string table to read each file's id and name, then empties it, so setLanguage has to follow
 * before texts can be read.
 */
#include "lnf/LanguageIdentifier.h"

#include <cwchar>
#include <filesystem>
#include <system_error>

#include "basekit/PathLookup.h"
#include "platform/sys/CodePage.h"

namespace {
bool hasLanguageExtension(const std::filesystem::path& file) {
    // Setting bit 0x20 folds ASCII case, so ".LNG" and ".lng" both match.
    const std::string extension = file.extension().string();
    return extension.size() == 4 && extension[0] == '.' && (extension[1] | 0x20) == 'l' &&
           (extension[2] | 0x20) == 'n' && (extension[3] | 0x20) == 'g';
}
} // namespace

LanguageIdentifier* LanguageIdentifier::getInstance() {
    return singletonInstance<LanguageIdentifier>();
}

LanguageIdentifier::LanguageIdentifier() : _table(std::make_unique<StringTable>()) {}

void LanguageIdentifier::scan(const std::wstring& folder) {
    std::error_code error;
    const std::filesystem::path root(lookupPath(platform::sys::wideToUtf8(folder)));
    // Errors are reported through `error` instead of thrown, so an unreadable folder simply yields
    // no languages.
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || !hasLanguageExtension(it->path())) {
            continue;
        }
        const std::wstring path = platform::sys::utf8ToWide(it->path().string());
        _table->load(path);
        // The id is hexadecimal text: "0409" becomes 1033. Text without a leading number becomes
        // 0.
        const int32_t languageId =
            static_cast<int32_t>(std::wcstol(_table->getString("IDS_LOCALE_ID").c_str(), nullptr, 16));
        _descriptions[languageId] = _table->getString("IDS_LOCALE_DESCRIPTION");
        _paths[languageId] = path;
        _table->clear();
    }
}

void LanguageIdentifier::clear() {
    _descriptions.clear();
    _paths.clear();
    _table->clear();
    // Resetting to 0 keeps the early return in setLanguage from skipping the next load.
    _currentLanguage = 0;
}

void LanguageIdentifier::setLanguage(int32_t languageId) {
    if (languageId == _currentLanguage) {
        return;
    }
    std::wstring path;
    if (const auto found = _paths.find(languageId); found != _paths.end()) {
        _currentLanguage = languageId;
        path = found->second;
    } else {
        // The fallback is recorded as current, so getCurrentLanguage reports 1033, not the LANGID
        // asked for.
        _currentLanguage = kFallbackLanguage;
        if (const auto fallback = _paths.find(kFallbackLanguage); fallback != _paths.end()) {
            path = fallback->second;
        }
    }
    _table->load(path);
}
