#include "CIMSPPresetInfo.h"

void CIMSPPresetInfo::WriteFields(CSerializationInfo& fields) const
{
    fields.AddValue(u"DeviceID", deviceID_);
    fields.AddValue(u"Number", number_);
}

void CIMSPPresetInfo::ReadFields(const CSerializationInfo& fields)
{
    deviceID_ = fields.GetInt64(u"DeviceID");
    number_ = fields.GetInt32(u"Number");
}
