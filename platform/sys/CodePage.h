#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::sys {

// The "ANSI code page" of narrow text outside file paths and language files.
enum class CodePage { Utf8, Cp949 };

CodePage ansiCodePage();
void setAnsiCodePage(CodePage page);

// Conversions between the ANSI code page and wide text; bytes that do not convert become U+FFFD / '?'.
std::wstring ansiToWide(const std::string& text);
std::string wideToAnsi(const std::wstring& text);
// Conversions between UTF-8 and wide text.
std::wstring utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::wstring& text);
// UTF-8 text cut to at most limit bytes without splitting a character.
std::string cutUtf8(std::string text, size_t limit);
// UTF-16 as it travels in binary records and documents.
std::u16string wideToUtf16(const std::wstring& text);
std::wstring utf16ToWide(const std::u16string& text);

} // namespace platform::sys
