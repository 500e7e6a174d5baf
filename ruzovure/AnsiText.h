#pragma once

#include <string>

// Narrow text of the library is UTF-8; wide text is UTF-16.
std::string ToAnsi(const std::u16string& text);
std::u16string FromAnsi(const std::string& text);

// The text without white space at both ends (blank, tab, CR, LF, VT, FF).
std::string TrimWhiteSpace(const std::string& text);
// The text without white space at its end.
std::string TrimTrailingWhiteSpace(const std::string& text);
