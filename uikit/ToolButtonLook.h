#pragma once

#include <QPixmap>

#include "platform/ui/Button.h"

// A tool bar button of a dialog showing a 16-pixel icon; a radio button looks like a push button that
// stays down while checked.
void setToolButtonIcon(platform::ui::CButton& button, const QPixmap& icon, bool radio);
