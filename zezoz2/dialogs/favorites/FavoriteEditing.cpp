/*
 * Holds the rules that favorite editors share: a name check against the stored favorites, the
 * layout choices and the channel a slot shows.
 */
#include "zezoz2/dialogs/favorites/FavoriteEditing.h"

#include <QString>

#include <algorithm>

#include "appdata/FavoriteContainer.h"
#include "appdata/Site.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ComboBox.h"
#include "uikit/DialogSupport.h"

namespace FavoriteEditing {

// Skipping the own id lets an edited favorite keep its name or change only its case.
bool isNameTaken(const UniqueID& own, const std::wstring& name) {
    FavoriteContainer& favorites = *FavoriteContainer::getInstance();
    MutexLock lock(favorites.mutex());
    const QString wanted = QString::fromStdWString(name);
    for (const auto& [id, other] : favorites.records()) {
        if (!(id == own) && QString::compare(QString::fromStdWString(platform::sys::ansiToWide(other->getName())),
                                             wanted, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// An entry's index is its layout value, so 3x3 is entry 3; a layout of 12 selects 8x8.
void fillLayouts(platform::ui::CComboBox& box, int32_t layout) {
    box.addString(languageText("IDS_NO_CHANGE"));
    for (int side = 1; side <= 8; ++side) {
        box.addString(std::to_wstring(side) + L"x" + std::to_wstring(side));
    }
    box.setCurSel(std::clamp(layout, 0, 8));
}

// Channel 5 of a site with 4 cameras gives 0, as does a negative channel.
int32_t shownChannel(const Site& site, int32_t channel) {
    const int32_t count = std::clamp(site.getCameraCount(), 0, Site::kCameras);
    return channel >= 0 && channel < count ? channel : 0;
}

} // namespace FavoriteEditing
