#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One right an operator can be given: its authority bit, its label and the user editor's check box.
struct UserRight {
    uint32_t bit;
    const char* labelKey;
    uint32_t box;
};

namespace UserRights {
// The user editor's remote PTZ box, shown only where the edition has that right.
constexpr uint32_t kPtzBox = 1406;

// The edition's rights in the order every list and check-box column shows them; remote PTZ only where the
// edition has PTZ control.
std::vector<UserRight> shown();
// Whether the names are equal without regard to letter case.
bool sameName(const std::wstring& a, const std::wstring& b);
// Whether the name is the edition's default user's, without regard to case. Throws Exception when the
// edition has no default user name.
bool isDefaultUser(const std::wstring& name);
} // namespace UserRights
