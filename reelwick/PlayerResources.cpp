/*
 * Finds the player's embedded images by file name and decodes them on each call, with nothing
 * cached. A name that is not found gives a null image, which toolIcon and pngResource pass on as a
 * null result.
 */
#include "reelwick/PlayerResources.h"

#include <string>

namespace reelwick {
namespace {
constexpr int32_t kToolIcons = 15;
constexpr int32_t kToolSize = 16;

QImage embeddedImage(const std::string& name) {
    for (const EmbeddedFile& file : playerResourceFiles()) {
        if (name == file.name && file.size > 0) {
            return QImage::fromData(file.data, static_cast<int>(file.size));
        }
    }
    return QImage();
}
} // namespace

QImage programIcon() {
    return embeddedImage("icon128.png");
}

QImage toolStrip() {
    return embeddedImage("bitmap129.bmp");
}

QImage toolIcon(int32_t index) {
    const QImage strip = toolStrip();
    // The strip must be at least 15 * 16 = 240 pixels wide; a null strip has width 0 and ends here
    // too.
    if (index < 0 || index >= kToolIcons || strip.width() < kToolIcons * kToolSize) {
        return QImage();
    }
    // Icon 3 covers x 48 to 63. ARGB32 gives each pixel an alpha byte and the QRgb layout that the
    // loop below relies on.
    QImage icon = strip.copy(index * kToolSize, 0, kToolSize, kToolSize).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < icon.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
        for (int x = 0; x < icon.width(); ++x) {
            // The mask leaves alpha out of the comparison.
            if ((line[x] & 0xFFFFFF) == 0xFF00FF) {
                line[x] = 0;
            }
        }
    }
    return icon;
}

std::unique_ptr<platform::gfx::Bitmap> pngResource(int32_t id) {
    QImage image = embeddedImage("png" + std::to_string(id) + ".png");
    if (image.isNull()) {
        return nullptr;
    }
    return std::make_unique<platform::gfx::Bitmap>(std::move(image));
}

} // namespace reelwick
