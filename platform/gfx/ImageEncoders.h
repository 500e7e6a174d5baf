#pragma once

#include <string>

namespace platform::gfx {

// The image writer's format name for a MIME type ("image/png" gives "png"); false, with error appended to,
// when no writer of that type exists.
bool findImageEncoder(const std::string& mimeType, std::string& format, std::string* error = nullptr);

} // namespace platform::gfx
