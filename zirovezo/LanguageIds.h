#pragma once

#include <cstdint>

// The languages the control keeps as its LanguageID; every other id becomes 1033 (English).
uint32_t normalizeLanguageId(uint32_t languageId);
// The language of the string table the control loads for a LanguageID.
uint32_t resourceLanguage(uint32_t languageId);
