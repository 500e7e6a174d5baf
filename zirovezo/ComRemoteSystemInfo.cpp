/*
 * Copies the parts of a recorder's system information that the host can ask for and serves them as
 * read-only COM properties. One call to set takes over the values together; the getters then
 * translate the signal code, format the hardware address and widen the description on each read.
 */
#include "zirovezo/ComRemoteSystemInfo.h"

#include <cstdio>
#include <cstring>

#include "platform/sys/CodePage.h"
#include "protocol/RemoteSystemInfo.h"
#include "zirovezo/InfoFields.h"

namespace {
// zrvVideoSignalType
constexpr int32_t kSignalNtsc = 0;
constexpr int32_t kSignalPal = 1;
constexpr int32_t kSignalMixed = 3;
constexpr size_t kDescriptionChars = 32;
} // namespace

const InfoClassIdentity& ComRemoteSystemInfo::identity() {
    static const InfoClassIdentity identity{"ComRemoteSystemInfo", "IComRemoteSystemInfo",
                                            zirovezo::CLSID_ComRemoteSystemInfo, zirovezo::IID_IComRemoteSystemInfo, false};
    return identity;
}

const std::vector<InfoProperty<IComRemoteSystemInfo>>& ComRemoteSystemInfo::properties() {
    using I = IComRemoteSystemInfo;
    static const std::vector<InfoProperty<I>> properties = {
        {"VideoSignalType", "zrvVideoSignalType", accessProperty<&I::get_VideoSignalType>},
        {"MacAddress", "BSTR", accessProperty<&I::get_MacAddress>},
        {"CameraCount", "short", accessProperty<&I::get_CameraCount>},
        {"AudioCount", "short", accessProperty<&I::get_AudioCount>},
        {"SensorCount", "short", accessProperty<&I::get_SensorCount>},
        {"AlarmCount", "short", accessProperty<&I::get_AlarmCount>},
        {"Description", "BSTR", accessProperty<&I::get_Description>},
    };
    return properties;
}

// Takes copies, including the address bytes and the description text, so the source may go away
// afterwards.
void ComRemoteSystemInfo::set(const RemoteSystemInfo& info) {
    // The size comes from the destination, so the source must offer at least that many bytes.
    std::memcpy(_mac, info.macAddress(), sizeof _mac);
    _videoSignal = info.videoStandard();
    _cameraCount = info.cameraCount();
    _audioCount = info.audioCount();
    _spare = info.thirdCount();
    _sensorCount = info.sensorCount();
    _alarmCount = info.alarmCount();
    // The length is capped at 32, so a description that fills its field without a closing zero is
    // not read past that point; a shorter one ends at its zero.
    _description.assign(info.description(), strnlen(info.description(), kDescriptionChars));
}

HRESULT ComRemoteSystemInfo::get_VideoSignalType(int32_t* value) {
    // The stored codes are numbered differently from the property: 1 gives 0, 2 gives 1, and
    // everything else, 0 included, counts as mixed and gives 3.
    int32_t type = _videoSignal == 1 ? kSignalNtsc : _videoSignal == 2 ? kSignalPal : kSignalMixed;
    return giveValue(value, type);
}

HRESULT ComRemoteSystemInfo::get_MacAddress(BSTR* value) {
    // Six pairs of digits, five colons and the closing zero make exactly 18 characters.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", _mac[0], _mac[1], _mac[2], _mac[3], _mac[4],
                  _mac[5]);
    // The text holds only hexadecimal digits and colons, so widening it character by character
    // needs no code page.
    return copyTextTo(std::wstring(text, text + std::strlen(text)), value);
}

// The explicit int16_t fixes the type handed out, whatever integer type the field has.
HRESULT ComRemoteSystemInfo::get_CameraCount(int16_t* value) { return giveValue<int16_t>(value, _cameraCount); }
HRESULT ComRemoteSystemInfo::get_AudioCount(int16_t* value) { return giveValue<int16_t>(value, _audioCount); }
HRESULT ComRemoteSystemInfo::get_SensorCount(int16_t* value) { return giveValue<int16_t>(value, _sensorCount); }
HRESULT ComRemoteSystemInfo::get_AlarmCount(int16_t* value) { return giveValue<int16_t>(value, _alarmCount); }

HRESULT ComRemoteSystemInfo::get_Description(BSTR* value) {
    // The description is stored narrow and goes through the ANSI code page here, unlike the
    // address above.
    return copyTextTo(platform::sys::ansiToWide(_description), value);
}
