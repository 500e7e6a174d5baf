/*
 * Turns an integration server's device record into a Site, reading its fixed-size UTF-16 fields
 * and converting them to the ANSI text that the site's setters take.
 */
#include "zezoz2/dialogs/connect/IMSDeviceSite.h"

#include <algorithm>

#include "platform/sys/CodePage.h"

namespace imsdevice {
namespace {
std::string narrow(const std::wstring& text) {
    return platform::sys::wideToAnsi(text);
}

int32_t channels(int32_t count) {
    return std::min(count, kMostChannels);
}
} // namespace

// A field that fills its whole array has no zero, so the capacity ends the scan.
std::wstring fieldText(const char16_t* field, size_t capacity) {
    size_t length = 0;
    while (length < capacity && field[length] != 0) {
        ++length;
    }
    return platform::sys::utf16ToWide(std::u16string(field, length));
}

// The port is checked before the site is touched. Port 65533 still fits, giving playback 65534 and
// setup 65535.
bool siteOf(const IMSIPDevice& device, Site& site) {
    if (device.port < 1 || device.port > kHighestPort) {
        return false;
    }
    site.setName(narrow(fieldText(device.deviceName)));
    site.setAddress(narrow(fieldText(device.address)));
    site.setDescription(narrow(fieldText(device.description)));
    site.setLivePort(device.port);
    site.setPlaybackPort(device.port + 1);
    site.setSetupPort(device.port + 2);
    site.setCredentials(narrow(fieldText(device.loginName)).c_str(), true, narrow(fieldText(device.password)).c_str());
    // A count of zero or less leaves the site's own value in place; 40 is cut to 16.
    if (device.videoInCount > 0) {
        site.setCameraCount(channels(device.videoInCount));
    }
    if (device.audioInCount > 0) {
        site.setAudioCount(channels(device.audioInCount));
    }
    if (device.sensorCount > 0) {
        site.setSensorCount(channels(device.sensorCount));
    }
    if (device.relayCount > 0) {
        site.setAlarmCount(channels(device.relayCount));
    }
    return true;
}
} // namespace imsdevice
