/*
 * Finds the control's images by file name among the embedded files and decodes them on each call.
 */
#include "zirovezo/ControlResources.h"

#include <string>

namespace zirovezo {
namespace {

QImage embeddedImage(const std::string& name) {
    for (const EmbeddedFile& file : controlResourceFiles()) {
        if (name == file.name) {
            return QImage::fromData(file.data, static_cast<int>(file.size));
        }
    }
    // A name that is not embedded gives a null image, as does an id outside the range.
    return QImage();
}

} // namespace

QImage controlBitmap(int32_t id) {
    return id >= 2 && id <= 5 ? embeddedImage("bitmap" + std::to_string(id) + ".bmp") : QImage();
}

QImage controlCursorImage(int32_t id) {
    return id == 1 ? embeddedImage("cursor1.png") : QImage();
}

} // namespace zirovezo
