/*
 * Maps a device to named fields and back. Writing and reading each name the fields on their own,
 * so a field added, renamed or given another type has to be changed in both methods, and its
 * getter must suit the member's type.
 */
#include "CIMSPIPDevice.h"

// Writes every field whatever its value, so zero counts, empty texts and a false Enabled are
// passed on too.
void CIMSPIPDevice::WriteFields(CSerializationInfo& fields) const {
    fields.AddValue(u"DeviceID", _deviceID);
    fields.AddValue(u"DeviceName", _deviceName);
    fields.AddValue(u"ManufacturerName", _manufacturerName);
    fields.AddValue(u"ModelName", _modelName);
    fields.AddValue(u"Address", _address);
    fields.AddValue(u"Port", _port);
    fields.AddValue(u"SearchPort", _searchPort);
    fields.AddValue(u"LoginName", _loginName);
    fields.AddValue(u"Password", _password);
    fields.AddValue(u"VideoInCount", _videoInCount);
    fields.AddValue(u"AudioInCount", _audioInCount);
    fields.AddValue(u"AudioOutCount", _audioOutCount);
    fields.AddValue(u"SensorCount", _sensorCount);
    fields.AddValue(u"RelayCount", _relayCount);
    fields.AddValue(u"Description", _description);
    fields.AddValue(u"Enabled", _enabled);
}

// Assigns all members, so an object used for several devices in turn does not keep values of the
// one before.
void CIMSPIPDevice::ReadFields(const CSerializationInfo& fields) {
    _deviceID = fields.GetInt64(u"DeviceID");
    _deviceName = fields.GetString(u"DeviceName", u"");
    _manufacturerName = fields.GetString(u"ManufacturerName", u"");
    _modelName = fields.GetString(u"ModelName", u"");
    _address = fields.GetString(u"Address", u"");
    _port = fields.GetInt32(u"Port");
    _searchPort = fields.GetInt32(u"SearchPort");
    _loginName = fields.GetString(u"LoginName", u"");
    _password = fields.GetString(u"Password", u"");
    _videoInCount = fields.GetInt32(u"VideoInCount");
    _audioInCount = fields.GetInt32(u"AudioInCount");
    _audioOutCount = fields.GetInt32(u"AudioOutCount");
    _sensorCount = fields.GetInt32(u"SensorCount");
    _relayCount = fields.GetInt32(u"RelayCount");
    _description = fields.GetString(u"Description", u"");
    // Read as a boolean to match the bool that WriteFields passes.
    _enabled = fields.GetBoolean(u"Enabled");
}
