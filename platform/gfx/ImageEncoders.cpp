#include "platform/gfx/ImageEncoders.h"

#include <QByteArray>
#include <QImageWriter>

namespace platform::gfx {

bool findImageEncoder(const std::string& mimeType, std::string& format, std::string* error) {
    for (const QByteArray& type : QImageWriter::supportedMimeTypes()) {
        if (type.toStdString() == mimeType) {
            // The writer's format of that type: the sub-type ("png", "jpeg").
            format = mimeType.substr(mimeType.find('/') + 1);
            return true;
        }
    }
    if (error) *error += "No image encoder for " + mimeType;
    return false;
}

} // namespace platform::gfx
