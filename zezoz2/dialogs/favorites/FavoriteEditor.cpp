/*
 * Picks the favorite editor by whether the OEM settings use favorite groups and runs it modally;
 * the dialog lives on the stack until doModal returns.
 */
#include "zezoz2/dialogs/favorites/FavoriteEditor.h"

#include "oem/OemIdentifier.h"
#include "zezoz2/dialogs/favorites/FavoriteGroupSetupDialog.h"
#include "zezoz2/dialogs/favorites/FavoriteSetupDialog.h"

intptr_t runFavoriteEditor(Favorite& favorite, bool adding, platform::ui::CWnd* parent) {
    if (OemIdentifier::getInstance()->getOem()->usesFavoriteGroups()) {
        FavoriteGroupSetupDialog editor(favorite, adding, parent);
        return editor.doModal();
    }
    FavoriteSetupDialog editor(favorite, adding, parent);
    return editor.doModal();
}
