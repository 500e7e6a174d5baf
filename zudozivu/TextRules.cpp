/*
 * Stateless checks on text that callers run before putting it into a request.
 */
#include "TextRules.h"

#include <algorithm>

namespace zudozivu {

bool IsValidHostName(const std::string& hostName) {
    return !hostName.empty() && std::all_of(hostName.begin(), hostName.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

bool HasForbiddenPasswordCharacter(const std::string& password) {
    return password.find_first_of("!&<>*|\t\n ") != std::string::npos;
}

// Edge colons matter because "a:" joined to "b" gives "a:::b", which splits at the first "::" into
// "a" and ":b".
bool IsSeparableField(const std::string& text) {
    return text.find("::") == std::string::npos &&
           (text.empty() || (text.front() != ':' && text.back() != ':'));
}

} // namespace zudozivu
