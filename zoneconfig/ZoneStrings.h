#pragma once

#include <cstdint>
#include <string>

namespace zoneconfig {

// The zone tools' texts by string id, in English (1033), Japanese (1041) and Korean (1042).
constexpr int32_t kEnglish = 1033;
constexpr int32_t kJapanese = 1041;
constexpr int32_t kKorean = 1042;

// The user's language from LC_ALL, LC_MESSAGES or LANG: Japanese, Korean, else English.
int32_t userLanguage();
// The text of the id in the language; empty when the table has none.
std::wstring loadString(uint32_t id, int32_t language);
// The privacy tool's message id of a close reason (the motion tool's is 1000 less).
uint32_t closeReasonStringId(int32_t reason);

} // namespace zoneconfig
