#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/StandardTexts.h"

namespace reelwick {

// The player's texts by id, in English (1033), Japanese (1041) and Korean (1042).
constexpr uint32_t kTitle = 2000;
constexpr uint32_t kCloseQuestion = 2001;
constexpr uint32_t kNoRecordingData = 2002;
constexpr uint32_t kNotFound = 2003;
constexpr uint32_t kCannotRead = 2004;

// The text of the id in the language (English for any other); empty for an unknown id.
std::wstring loadString(uint32_t id, int32_t language);
// The caption of every message box: the player's title in the language.
std::wstring boxCaption(int32_t language);
// What the player says when its viewer control cannot be registered.
std::wstring controlNotRegisteredText(int32_t language);
// The message boxes' OK, Cancel, Yes and No in the language; empty for any other text.
std::wstring standardText(platform::ui::StandardText text, int32_t language);
// Makes the message boxes carry those texts.
void useStandardTexts(int32_t language);

} // namespace reelwick
