#include "zezoz2/FavoriteEditor.h"

#include "platform/ui/Messages.h"

// The camera-slot editor lands on its own; until then the edit is cancelled.
intptr_t runFavoriteSetupDialog(Favorite&, bool, platform::ui::CWnd*) {
    return platform::ui::IDCANCEL;
}
