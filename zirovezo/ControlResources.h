#pragma once

#include <QImage>
#include <cstdint>
#include <span>

#include "basekit/EmbeddedFile.h"

namespace zirovezo {

// The control's images, compiled into the library from zirovezo/res.
std::span<const EmbeddedFile> controlResourceFiles();

// Bitmap resources: 2 the network icon's 16 x 16 frames, 3 the loading animation's 32 x 32 frames, 4 the PTZ
// icon, 5 the playback speeds' 80 x 20 images. A null image for any other id.
QImage controlBitmap(int32_t id);
// Cursor resource 1, the cursor over a tile that takes a dropped tile; its hot spot is at (0, 0). A null
// image for any other id.
QImage controlCursorImage(int32_t id);

} // namespace zirovezo
