#pragma once

#include <cstdint>

namespace platform::sys {

// Language ids of the programs' own text tables.
constexpr int32_t kLanguageEnglish = 1033;
constexpr int32_t kLanguageJapanese = 1041;
constexpr int32_t kLanguageKorean = 1042;

// The user's language from LC_ALL, LC_MESSAGES or LANG: Japanese, Korean, else English.
int32_t userLanguage();

} // namespace platform::sys
