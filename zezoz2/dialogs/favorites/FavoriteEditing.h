#pragma once

#include <cstdint>
#include <string>

#include "basekit/UniqueID.h"

class Site;
namespace platform::ui {
class CComboBox;
}

// What the two favorite editors share.
namespace FavoriteEditing {
// Whether a stored favorite other than `own` has the name, without regard to case (under the table's lock).
bool isNameTaken(const UniqueID& own, const std::wstring& name);
// The layout box: "no change", then 1x1 to 8x8, with the favorite's layout (0 to 8) selected.
void fillLayouts(platform::ui::CComboBox& box, int32_t layout);
// The channel a slot shows of its site: a channel at or beyond the site's cameras is its first camera.
int32_t shownChannel(const Site& site, int32_t channel);
} // namespace FavoriteEditing
