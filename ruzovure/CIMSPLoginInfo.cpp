#include "CIMSPLoginInfo.h"

void CIMSPLoginInfo::WriteFields(CSerializationInfo& fields) const
{
    fields.AddValue(u"Name", name_);
    fields.AddValue(u"Password", password_);
    fields.AddValue(u"HostType", hostType_);
}

void CIMSPLoginInfo::ReadFields(const CSerializationInfo& fields)
{
    name_ = fields.GetString(u"Name", u"");
    password_ = fields.GetString(u"Password", u"");
    hostType_ = fields.GetString(u"HostType", u"");
}
