#pragma once

#include <cstdint>
#include <string>

#include "platform/sys/UserLanguage.h"

namespace zoneconfig {

// The zone tools' texts by string id, in English (1033), Japanese (1041) and Korean (1042).
constexpr int32_t kEnglish = platform::sys::kLanguageEnglish;
constexpr int32_t kJapanese = platform::sys::kLanguageJapanese;
constexpr int32_t kKorean = platform::sys::kLanguageKorean;
// The tools' language for the starter's language id ("/lang:"): Japanese and Korean by their primary
// language, English for any other; the user's locale (platform::sys::userLanguage) when none was given.
int32_t toolLanguage(int32_t starterLanguage);
// Makes the message boxes' buttons speak the language, from the tools' table.
void useToolLanguageInStandardControls(int32_t language);
// The text of the id in the language; empty when the table has none.
std::wstring loadString(uint32_t id, int32_t language);
// The privacy tool's message id of a close reason (the motion tool's is 1000 less).
uint32_t closeReasonStringId(int32_t reason);

} // namespace zoneconfig
