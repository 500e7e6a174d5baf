#include "CIMSPTargetDevice.h"

void CIMSPTargetDevice::WriteFields(CSerializationInfo& fields) const
{
    fields.AddValue(u"DeviceID", deviceID_);
    fields.AddValue(u"Address", address_);
}

void CIMSPTargetDevice::ReadFields(const CSerializationInfo& fields)
{
    deviceID_ = fields.GetInt64(u"DeviceID");
    address_ = fields.GetString(u"Address", u"");
}
