/*
 * Writes and reads the lookup's two fields; both methods have to agree on the keys.
 */
#include "CIMSPTargetDevice.h"

void CIMSPTargetDevice::WriteFields(CSerializationInfo& fields) const {
    fields.AddValue(u"DeviceID", _deviceID);
    fields.AddValue(u"Address", _address);
}

void CIMSPTargetDevice::ReadFields(const CSerializationInfo& fields) {
    _deviceID = fields.GetInt64(u"DeviceID");
    _address = fields.GetString(u"Address", u"");
}
