#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Ruzovure.h"
#include "appdata/Site.h"

// What the connection dialog reads of an integration server's device record: the texts of its row and
// the site it opens as.
namespace imsdevice {
constexpr int32_t kMostChannels = 16;
// The live port: the playback and setup ports follow it.
constexpr int32_t kHighestPort = 65533;

// A text field of a device record, up to its first zero or the field's end.
std::wstring fieldText(const char16_t* field, size_t capacity);
template <size_t N> std::wstring fieldText(const char16_t (&field)[N]) {
    return fieldText(field, N);
}
// The site a device opens as; false when its port leaves no room for the playback and setup ports.
bool siteOf(const IMSIPDevice& device, Site& site);
} // namespace imsdevice
