#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Geometry.h"

// A place given in dialog units of the dialogs' font (Tahoma 9: 7 by 14 pixels per base unit), in pixels.
platform::gfx::CRect dialogUnits(int32_t x, int32_t y, int32_t width, int32_t height);

// The text of a language key in the current language.
const std::wstring& languageText(const char* key);

// The text with its first two "%d" filled by the numbers; a language text is never taken as a format.
std::wstring withRange(std::wstring text, int32_t low, int32_t high);

// The edition's product name, the caption of the program's message boxes; "" before the edition is known.
std::wstring productName();
// A program's window title: the product name and the program's role (a language key) in the language.
std::wstring programTitle(const char* roleKey);
