/*
 * Moves a site's data between its fields and two outside forms: a table row, read by column
 * position, and a binary form in a Buffer. serialize and deserialize walk the same fields in the
 * same order, and getSerializedSize must agree with them, so a field added to one has to be added
 * to all three. The binary form also carries the connected cameras and the per-camera status,
 * which a row does not hold.
 */
#include "appdata/Site.h"

#include <algorithm>

#include "appdata/RecordText.h"
#include "appdata/RowSet.h"
#include "basekit/Buffer.h"
#include "basekit/FormatableBuffer.h"

namespace {
// Everything of the binary form but the 22 texts: ids, numbers, flags and the per-camera slots.
constexpr int32_t kSerializedSizeWithoutTexts = 229;
} // namespace

Site::Site() {
    for (int32_t i = 0; i < kCameras; ++i) {
        _cameraTitles[i] = FormatableBuffer<16>("CAM%d", i + 1).getString();
    }
}

// Delegates first, so the titles and counts are set up before the given id replaces the new one.
Site::Site(const UniqueID& id) : Site() {
    _id = id;
}

void Site::setCredentials(const char* user, bool autoLogin, const char* password) {
    _autoLogin = autoLogin;
    setUser(user);
    setPassword(password);
}

void Site::readRow(RowSet& row) {
    _id = UniqueID::valueOf(row.getText(0));
    _name = row.getString(1);
    _address = row.getString(2);
    _description = row.getString(3);
    _mac = row.getString(4);
    _livePort = row.getInt(5);
    _playbackPort = row.getInt(6);
    _setupPort = row.getInt(7);
    _user = row.getString(8);
    _password = row.getString(9);
    _autoLogin = row.getInt(10) != 0;
    _layout = row.getInt(11);
    // A crafted row cannot make a reader index past the sixteen slots.
    _cameraCount = std::clamp(row.getInt(12), 0, kCameras);
    // A stored 20 reads as 16 and a stored -3 as 0.
    _audioCount = std::clamp(row.getInt(13), 0, kCameras);
    _sensorCount = std::clamp(row.getInt(14), 0, kCameras);
    _alarmCount = std::clamp(row.getInt(15), 0, kCameras);
    for (int32_t i = 0; i < kCameras; ++i) {
        _cameraTitles[i] = row.getString(16 + i);
    }
    // The titles take positions 16 to 31, so a row without the group column has 32 columns and
    // position 32 must not be read.
    _groupId = UniqueID::valueOf(row.columnCount() > 32 ? row.getText(32) : nullptr);
}

// The fixed 229 bytes are two 16-byte ids, 37 bytes of site numbers and flags, and 10 bytes for
// each of 16 cameras: 32 + 37 + 160. An empty text still adds 3 bytes, which gives 295 for a site
// with no text at all: 229 + 22 * 3.
int32_t Site::getSerializedSize() const {
    int32_t size = kSerializedSizeWithoutTexts;
    for (const std::string* text : {&_name, &_address, &_description, &_mac, &_user, &_password}) {
        size += serializedTextSize(*text);
    }
    for (const std::string& title : _cameraTitles) {
        size += serializedTextSize(title);
    }
    return size;
}

void Site::serialize(Buffer& buffer) const {
    serializeId(buffer, _id);
    serializeText(buffer, _name);
    serializeText(buffer, _address);
    serializeText(buffer, _description);
    serializeText(buffer, _mac);
    buffer.putInt32(_livePort);
    buffer.putInt32(_playbackPort);
    buffer.putInt32(_setupPort);
    serializeText(buffer, _user);
    serializeText(buffer, _password);
    buffer.putInt8(_autoLogin ? 1 : 0);
    buffer.putInt32(_layout);
    buffer.putInt32(_cameraCount);
    buffer.putInt32(_audioCount);
    buffer.putInt32(_sensorCount);
    buffer.putInt32(_alarmCount);
    buffer.putInt32(static_cast<int32_t>(_connectedCameras.getFlags()));
    for (int32_t i = 0; i < kCameras; ++i) {
        serializeText(buffer, _cameraTitles[i]);
        buffer.putInt32(_cameraStatus[i]);
        buffer.putInt32(_covertLevel[i]);
        buffer.putInt8(_ptzAvailable[i] ? 1 : 0);
        buffer.putInt8(_voiceAvailable[i] ? 1 : 0);
    }
    serializeId(buffer, _groupId);
}

// Reads into a copy and assigns it only at the end, so an exception halfway leaves this site as it
// was. Starting from a copy also keeps the remote description and PTZ models, which the binary
// form leaves out.
void Site::deserialize(Buffer& buffer) {
    Site read(*this);
    read._id = deserializeId(buffer);
    read._name = deserializeText(buffer);
    read._address = deserializeText(buffer);
    read._description = deserializeText(buffer);
    read._mac = deserializeText(buffer);
    read._livePort = buffer.getInt32();
    read._playbackPort = buffer.getInt32();
    read._setupPort = buffer.getInt32();
    read._user = deserializeText(buffer);
    read._password = deserializeText(buffer);
    read._autoLogin = buffer.getInt8() != 0;
    read._layout = buffer.getInt32();
    read._cameraCount = buffer.getInt32();
    read._audioCount = buffer.getInt32();
    read._sensorCount = buffer.getInt32();
    read._alarmCount = buffer.getInt32();
    read._connectedCameras = BitMask32(static_cast<uint32_t>(buffer.getInt32()));
    for (int32_t i = 0; i < kCameras; ++i) {
        read._cameraTitles[i] = deserializeText(buffer);
        read._cameraStatus[i] = buffer.getInt32();
        read._covertLevel[i] = buffer.getInt32();
        read._ptzAvailable[i] = buffer.getInt8() != 0;
        read._voiceAvailable[i] = buffer.getInt8() != 0;
    }
    read._groupId = deserializeId(buffer);
    *this = read;
}
