/*
 * Maps an event to named fields and back; the names in both methods must match, or a written value
 * is not found again.
 */
#include "CIMSPEventInfo.h"

void CIMSPEventInfo::WriteFields(CSerializationInfo& fields) const {
    fields.AddValue(u"DeviceID", _deviceID);
    fields.AddValue(u"DeviceAddress", _deviceAddress);
    fields.AddValue(u"EventType", _eventType);
    fields.AddValue(u"EventDateTime", _eventDateTime);
    fields.AddValue(u"Description", _description);
}

void CIMSPEventInfo::ReadFields(const CSerializationInfo& fields) {
    _deviceID = fields.GetInt64(u"DeviceID");
    // Text fields pass an empty string as the fallback, so reading replaces the event's earlier
    // texts.
    _deviceAddress = fields.GetString(u"DeviceAddress", u"");
    _eventType = fields.GetString(u"EventType", u"");
    _eventDateTime = fields.GetString(u"EventDateTime", u"");
    _description = fields.GetString(u"Description", u"");
}
