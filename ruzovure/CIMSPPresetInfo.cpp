/*
 * Writes and reads both fields under the same keys, the id as 64-bit and the number as 32-bit.
 */
#include "CIMSPPresetInfo.h"

void CIMSPPresetInfo::WriteFields(CSerializationInfo& fields) const {
    fields.AddValue(u"DeviceID", _deviceID);
    fields.AddValue(u"Number", _number);
}

void CIMSPPresetInfo::ReadFields(const CSerializationInfo& fields) {
    _deviceID = fields.GetInt64(u"DeviceID");
    _number = fields.GetInt32(u"Number");
}
