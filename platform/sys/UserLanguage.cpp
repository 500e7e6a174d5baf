/*
 * Picks the text language from the first locale variable that is set and not empty.
 */
#include "platform/sys/UserLanguage.h"

#include <cstdlib>
#include <string>

namespace platform::sys {

int32_t userLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) {
            continue;
        }
        const std::string locale(value);
        // Only the prefix counts, so ja_JP.UTF-8 is Japanese; LC_ALL=C ends the search with
        // English.
        if (locale.rfind("ja", 0) == 0) {
            return kLanguageJapanese;
        }
        if (locale.rfind("ko", 0) == 0) {
            return kLanguageKorean;
        }
        return kLanguageEnglish;
    }
    return kLanguageEnglish;
}

} // namespace platform::sys
