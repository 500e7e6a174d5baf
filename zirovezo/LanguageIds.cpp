/*
 * Narrows any language id to one the control supports, then to the one its string table is filed
 * under, falling back to 1033.
 */
#include "zirovezo/LanguageIds.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr uint32_t kKept[] = {1028, 1029, 1030, 1031, 1032, 1033, 1035, 1036, 1038, 1040, 1041, 1042, 1043,
                              1044, 1045, 1048, 1049, 1050, 1053, 1054, 1055, 2052, 2070, 3082, 31770};

bool kept(uint32_t languageId) {
    return std::find(std::begin(kKept), std::end(kKept), languageId) != std::end(kKept);
}

} // namespace

uint32_t normalizeLanguageId(uint32_t languageId) {
    return kept(languageId) ? languageId : 1033;
}

uint32_t resourceLanguage(uint32_t languageId) {
    // These five use the bare primary language, the low ten bits: 1031 is 0x407, giving 7.
    switch (languageId) {
    case 1031: return 7;
    case 1036: return 12;
    case 1040: return 16;
    case 1043: return 19;
    case 1050: return 26;
    default: return kept(languageId) ? languageId : 1033;
    }
}
