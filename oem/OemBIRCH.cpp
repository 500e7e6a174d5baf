/*
 * Rejects a password by length and forbidden characters first, then scans it once for the required
 * kinds.
 */
#include "oem/OemBIRCH.h"

#include <cwchar>

bool OemBIRCH::isValidPassword(const std::wstring& password) const {
    if (password.size() < 8 || password.find_first_of(L"#&<>`{}~") != std::wstring::npos) {
        return false;
    }
    bool letter = false;
    bool digit = false;
    for (wchar_t c : password) {
        letter = letter || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
        digit = digit || (c >= L'0' && c <= L'9');
    }
    // "abcd1234" passes; "abcdefgh" fails for want of a digit.
    return letter && digit;
}
