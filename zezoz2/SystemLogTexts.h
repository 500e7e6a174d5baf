#pragma once

#include <cstdint>
#include <string>

// The texts the system log viewer shows for an entry, in the current language.

// 1 error, 2 warning, 3 information; "" for any other level.
std::wstring systemLogLevelText(int32_t level);
// The text of the event code, followed by ": " and the message for the codes that carry one when the
// message is not empty; "" for a code without a text.
std::wstring systemLogContentsText(int32_t type, const std::string& message);
