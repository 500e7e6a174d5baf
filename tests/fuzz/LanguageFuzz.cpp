// A ".lng" file from the input: read by the string table, then found by the language scan and loaded
// as the current language.
#include <filesystem>

#include "FuzzTarget.h"
#include "basekit/Exception.h"
#include "lnf/LanguageIdentifier.h"
#include "lnf/StringTable.h"
#include "platform/sys/CodePage.h"

DVR_FUZZ_TARGET(fuzzLanguage) {
    fuzz::quietDebugOutput();
    // Made once per process; each input then overwrites the same Fuzz.lng, so files do not pile up
    // for the scan.
    static const std::string folder = [] {
        const std::string made = fuzz::scratchFolder() + "/lang";
        std::filesystem::create_directories(made);
        return made;
    }();
    const std::string path = folder + "/Fuzz.lng";
    fuzz::writeFile(path, data, size);
    try {
        StringTable table;
        table.load(platform::sys::utf8ToWide(path));
        for (const auto& [key, text] : table.strings()) {
            table.getString(key);
        }
        // Asked for by name as well, since the input need not define this key.
        table.getString("IDS_LOCALE_ID");
    } catch (const Exception&) {
    }
    // A separate try, so that a file the string table refuses still goes through the scan.
    try {
        LanguageIdentifier* languages = LanguageIdentifier::getInstance();
        languages->scan(platform::sys::utf8ToWide(folder));
        for (const auto& [id, description] : languages->getDescriptions()) {
            languages->setLanguage(id);
            languages->getTable().getString("IDS_LOCALE_DESCRIPTION");
        }
        // The identifier is one shared instance, so a completed pass ends on 1033 instead of the
        // input's last language.
        languages->setLanguage(1033);
    } catch (const Exception&) {
    }
    return 0;
}
