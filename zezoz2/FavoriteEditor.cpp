/*
 * Chooses between two modal favorite editors by whether the edition uses favorite groups, and
 * passes the chosen dialog's result back to the caller.
 */
#include "zezoz2/FavoriteEditor.h"

#include "oem/OemIdentifier.h"
#include "zezoz2/FavoriteGroupSetupDialog.h"
#include "zezoz2/FavoriteSetupDialog.h"

intptr_t runFavoriteEditor(Favorite& favorite, bool adding, platform::ui::CWnd* parent) {
    if (OemIdentifier::getInstance()->getOem()->usesFavoriteGroups()) {
        FavoriteGroupSetupDialog editor(favorite, adding, parent);
        return editor.doModal();
    }
    FavoriteSetupDialog editor(favorite, adding, parent);
    return editor.doModal();
}
