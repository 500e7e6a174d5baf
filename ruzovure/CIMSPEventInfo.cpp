#include "CIMSPEventInfo.h"

void CIMSPEventInfo::WriteFields(CSerializationInfo& fields) const
{
    fields.AddValue(u"DeviceID", deviceID_);
    fields.AddValue(u"DeviceAddress", deviceAddress_);
    fields.AddValue(u"EventType", eventType_);
    fields.AddValue(u"EventDateTime", eventDateTime_);
    fields.AddValue(u"Description", description_);
}

void CIMSPEventInfo::ReadFields(const CSerializationInfo& fields)
{
    deviceID_ = fields.GetInt64(u"DeviceID");
    deviceAddress_ = fields.GetString(u"DeviceAddress", u"");
    eventType_ = fields.GetString(u"EventType", u"");
    eventDateTime_ = fields.GetString(u"EventDateTime", u"");
    description_ = fields.GetString(u"Description", u"");
}
