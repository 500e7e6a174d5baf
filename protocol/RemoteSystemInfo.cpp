/*
 * Moves the system description between the record and the wire in one fixed order: six address
 * bytes, the video standard, five one-byte counts and a text. read and write must keep the same
 * order, since nothing in the body labels a field.
 */
#include "protocol/RemoteSystemInfo.h"

#include <cstring>

#include "basekit/ByteBuffer.h"
#include "protocol/WireText.h"

void RemoteSystemInfo::read(ByteBuffer& buffer) {
    buffer.getBytes(_mac, sizeof(_mac));
    const uint8_t standard = buffer.get();
    // Values outside 1 to 3 are stored as UNKNOWN: a received 7 becomes 0, and a later write sends
    // 0, not 7.
    _videoStandard = standard >= NTSC && standard <= MIXED ? standard : static_cast<uint8_t>(UNKNOWN);
    _cameraCount = buffer.get();
    _audioCount = buffer.get();
    _thirdCount = buffer.get();
    _sensorCount = buffer.get();
    _alarmCount = buffer.get();
    buffer.getStringInto(_description, kDescriptionSize);
}

void RemoteSystemInfo::write(ByteBuffer& buffer) const {
    buffer.putBytes(_mac, sizeof(_mac));
    buffer.put(_videoStandard);
    buffer.put(_cameraCount);
    buffer.put(_audioCount);
    buffer.put(_thirdCount);
    buffer.put(_sensorCount);
    buffer.put(_alarmCount);
    buffer.putString(_description);
}

// 6 address bytes, 1 standard, 5 counts and the text's 3 bytes of length and terminator make 15; a
// 10-character description gives 25.
int32_t RemoteSystemInfo::size() const {
    return 15 + static_cast<int32_t>(std::strlen(_description));
}

void RemoteSystemInfo::setMacAddress(const uint8_t mac[6]) {
    std::memcpy(_mac, mac, sizeof(_mac));
}

void RemoteSystemInfo::setCounts(uint8_t cameras, uint8_t audios, uint8_t third, uint8_t sensors,
                                 uint8_t alarms) {
    _cameraCount = cameras;
    _audioCount = audios;
    _thirdCount = third;
    _sensorCount = sensors;
    _alarmCount = alarms;
}

void RemoteSystemInfo::setDescription(const char* text) {
    copyBoundedText(_description, kDescriptionSize, text);
}
