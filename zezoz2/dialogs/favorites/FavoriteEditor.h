#pragma once

#include <cstdint>

#include "platform/ui/Wnd.h"

class Favorite;

// The edition's favorite editor (with favorite groups, or with the camera-slot list), run modally on the
// favorite; its result.
intptr_t runFavoriteEditor(Favorite& favorite, bool adding, platform::ui::CWnd* parent);
