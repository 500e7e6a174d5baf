#pragma once

#include <cstdint>
#include <string>

// The control's own string table in the language of a language id.
std::wstring controlString(uint32_t id, uint32_t languageId);
