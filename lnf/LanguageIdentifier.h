#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "basekit/thread/ISingleton.h"
#include "lnf/StringTable.h"

// The languages of the language folder (by Windows LANGID) and the string table of the current one.
class LanguageIdentifier : public ISingleton {
public:
    static constexpr int32_t kFallbackLanguage = 1033;

    static LanguageIdentifier* getInstance();
    ~LanguageIdentifier() override = default;

    // Lists the folder's "*.lng" files: each one's LANGID ("IDS_LOCALE_ID", hexadecimal), display name
    // ("IDS_LOCALE_DESCRIPTION") and path. A later file of the same LANGID replaces an earlier one.
    // The table is empty afterwards.
    void scan(const std::wstring& folder);
    // Loads the language's file; a LANGID without a file falls back to 1033. Nothing happens when the
    // LANGID is already the current one.
    void setLanguage(int32_t languageId);

    // Forgets the folder's languages and the current one, as before the first scan.
    void clear();

    int32_t getCurrentLanguage() const { return _currentLanguage; }
    const StringTable& getTable() const { return *_table; }
    const std::map<int32_t, std::wstring>& getDescriptions() const { return _descriptions; }
    const std::map<int32_t, std::wstring>& getPaths() const { return _paths; }

private:
    template <class T> friend T* singletonInstance();
    LanguageIdentifier();

    int32_t _currentLanguage = 0;
    std::unique_ptr<StringTable> _table;
    std::map<int32_t, std::wstring> _descriptions;
    std::map<int32_t, std::wstring> _paths;
};
