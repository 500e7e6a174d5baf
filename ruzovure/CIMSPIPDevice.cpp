#include "CIMSPIPDevice.h"

void CIMSPIPDevice::WriteFields(CSerializationInfo& fields) const
{
    fields.AddValue(u"DeviceID", deviceID_);
    fields.AddValue(u"DeviceName", deviceName_);
    fields.AddValue(u"ManufacturerName", manufacturerName_);
    fields.AddValue(u"ModelName", modelName_);
    fields.AddValue(u"Address", address_);
    fields.AddValue(u"Port", port_);
    fields.AddValue(u"SearchPort", searchPort_);
    fields.AddValue(u"LoginName", loginName_);
    fields.AddValue(u"Password", password_);
    fields.AddValue(u"VideoInCount", videoInCount_);
    fields.AddValue(u"AudioInCount", audioInCount_);
    fields.AddValue(u"AudioOutCount", audioOutCount_);
    fields.AddValue(u"SensorCount", sensorCount_);
    fields.AddValue(u"RelayCount", relayCount_);
    fields.AddValue(u"Description", description_);
    fields.AddValue(u"Enabled", enabled_);
}

void CIMSPIPDevice::ReadFields(const CSerializationInfo& fields)
{
    deviceID_ = fields.GetInt64(u"DeviceID");
    deviceName_ = fields.GetString(u"DeviceName", u"");
    manufacturerName_ = fields.GetString(u"ManufacturerName", u"");
    modelName_ = fields.GetString(u"ModelName", u"");
    address_ = fields.GetString(u"Address", u"");
    port_ = fields.GetInt32(u"Port");
    searchPort_ = fields.GetInt32(u"SearchPort");
    loginName_ = fields.GetString(u"LoginName", u"");
    password_ = fields.GetString(u"Password", u"");
    videoInCount_ = fields.GetInt32(u"VideoInCount");
    audioInCount_ = fields.GetInt32(u"AudioInCount");
    audioOutCount_ = fields.GetInt32(u"AudioOutCount");
    sensorCount_ = fields.GetInt32(u"SensorCount");
    relayCount_ = fields.GetInt32(u"RelayCount");
    description_ = fields.GetString(u"Description", u"");
    enabled_ = fields.GetBoolean(u"Enabled");
}
