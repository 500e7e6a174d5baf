#pragma once

#include <cstdint>

#include "platform/ui/Wnd.h"

class Favorite;

// The favorite editor of editions without favorite groups, run modally on the favorite; its result.
intptr_t runFavoriteSetupDialog(Favorite& favorite, bool adding, platform::ui::CWnd* parent);
