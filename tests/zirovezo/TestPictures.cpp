/*
 * Makes the pictures that the control's tests store and compare: a PNG path whose directory is
 * created on demand, JPEG bytes encoded in memory, and a comparison of pixels channel by channel.
 */
#include "TestPictures.h"

#include <QBuffer>
#include <QPainter>
#include <cstdlib>
#include <filesystem>

namespace testpictures {

std::string pngPath(const std::string& name) {
    std::filesystem::create_directories(DVR_TEST_PNG_DIR);
    return std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png";
}

std::vector<uint8_t> jpegOf(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    // At 64 by 48 the white covers x 16 to 47 and y 12 to 35. The temporary painter ends with this
    // statement, before the image is saved.
    QPainter(&image).fillRect(width / 4, height / 4, width / 2, height / 2, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return {bytes.begin(), bytes.end()};
}

bool near(QRgb pixel, QRgb expected) {
    // A channel may differ by 23 but not by 24.
    return std::abs(qRed(pixel) - qRed(expected)) < 24 && std::abs(qGreen(pixel) - qGreen(expected)) < 24 &&
           std::abs(qBlue(pixel) - qBlue(expected)) < 24;
}

} // namespace testpictures
