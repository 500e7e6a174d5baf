#pragma once

#include <string>

namespace zudozivu {

// At least one character, each an ASCII letter, digit or '-'.
bool IsValidHostName(const std::string& hostName);
// A password character the provider refuses: ! & < > * | tab, line feed or space.
bool HasForbiddenPasswordCharacter(const std::string& password);
// A text that can stand as one field of a "::"-separated record: it holds no "::" and neither
// starts nor ends with ':'.
bool IsSeparableField(const std::string& text);

} // namespace zudozivu
