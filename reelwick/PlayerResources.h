#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <span>

#include "basekit/EmbeddedFile.h"
#include "platform/gfx/Bitmap.h"

namespace reelwick {

// The player's images, compiled into it from reelwick/res.
std::span<const EmbeddedFile> playerResourceFiles();

// Icon 128, the program's icon.
QImage programIcon();
// Bitmap 129, the tool bar's 15 icons of 16 x 16 on magenta.
QImage toolStrip();
// The 16-pixel icon n of the tool strip, magenta made transparent; null outside 0 to 14.
QImage toolIcon(int32_t index);
// The "PNG" resource of the id as a bitmap of its own; null when there is none or it does not decode.
std::unique_ptr<platform::gfx::Bitmap> pngResource(int32_t id);

} // namespace reelwick
