/*
 * Moves data between C++ strings and the fixed-size fields of the exported records, and formats
 * event times. FillDeviceRecord copies a device into a record, sending each text through CopyText,
 * while FieldText reads such a field back.
 */
#include "DeviceRecord.h"

#include "CIMSPIPDevice.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

void CopyText(char16_t* field, size_t capacity, const std::u16string& text) {
    // With no room even for the terminator nothing is written; capacity - 1 below would wrap
    // round.
    if (capacity == 0)
        return;
    // A field of 50 units takes at most 49 and the terminator, or 48 if the 49th would be half a
    // pair.
    size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    // A high surrogate whose low half does not fit goes with it.
    if (length > 0 && length < text.size() && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
        --length;
    text.copy(field, length);
    field[length] = 0;
}

std::u16string FieldText(const char16_t* field, size_t capacity) {
    size_t length = 0;
    // The capacity check comes first, so a full field without a terminator is read whole and not
    // overrun.
    while (length < capacity && field[length] != 0)
        ++length;
    return std::u16string(field, length);
}

void FillDeviceRecord(IMSIPDevice& record, const CIMSPIPDevice& device) {
    record.deviceId = device.GetDeviceID();
    CopyText(record.deviceName, device.GetDeviceName());
    CopyText(record.manufacturerName, device.GetManufacturerName());
    CopyText(record.modelName, device.GetModelName());
    CopyText(record.address, device.GetAddress());
    record.port = device.GetPort();
    record.searchPort = device.GetSearchPort();
    CopyText(record.loginName, device.GetLoginName());
    CopyText(record.password, device.GetPassword());
    record.videoInCount = device.GetVideoInCount();
    record.audioInCount = device.GetAudioInCount();
    record.audioOutCount = device.GetAudioOutCount();
    record.sensorCount = device.GetSensorCount();
    record.relayCount = device.GetRelayCount();
    CopyText(record.description, device.GetDescription());
    record.enabled = device.GetEnabled() ? 1 : 0;
}

std::u16string EventDateTimeText(int64_t time) {
    const auto seconds = static_cast<time_t>(time);
    std::tm calendar{};
    // The comparison catches a time_t too narrow for the value; gmtime_r gives null when the year
    // does not fit.
    if (static_cast<int64_t>(seconds) != time || !gmtime_r(&seconds, &calendar))
        return {};
    char text[64];
    // The year is widened before 1900 is added, so it cannot overflow. Time 0 gives "1970/01/01
    // 00:00:00".
    std::snprintf(text, sizeof text, "%04" PRId64 "/%02d/%02d %02d:%02d:%02d",
                  static_cast<int64_t>(calendar.tm_year) + 1900, calendar.tm_mon + 1, calendar.tm_mday,
                  calendar.tm_hour, calendar.tm_min, calendar.tm_sec);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}
