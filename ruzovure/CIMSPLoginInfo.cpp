/*
 * Moves the login's three texts to named fields and back; both methods must use the same keys, or
 * a text gets lost.
 */
#include "CIMSPLoginInfo.h"

void CIMSPLoginInfo::WriteFields(CSerializationInfo& fields) const {
    fields.AddValue(u"Name", _name);
    fields.AddValue(u"Password", _password);
    fields.AddValue(u"HostType", _hostType);
}

void CIMSPLoginInfo::ReadFields(const CSerializationInfo& fields) {
    _name = fields.GetString(u"Name", u"");
    _password = fields.GetString(u"Password", u"");
    _hostType = fields.GetString(u"HostType", u"");
}
