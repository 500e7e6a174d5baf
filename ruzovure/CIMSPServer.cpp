#include "CIMSPServer.h"

void CIMSPServer::WriteFields(CSerializationInfo& fields) const
{
    fields.AddValue(u"ServerID", serverID_);
    fields.AddValue(u"ServerType", serverType_);
    fields.AddValue(u"Address", address_);
    fields.AddValue(u"Port", port_);
    fields.AddValue(u"Alived", alived_);
}

void CIMSPServer::ReadFields(const CSerializationInfo& fields)
{
    serverID_ = fields.GetInt64(u"ServerID");
    serverType_ = fields.GetInt32(u"ServerType");
    address_ = fields.GetString(u"Address", u"");
    port_ = fields.GetInt32(u"Port");
    alived_ = fields.GetBoolean(u"Alived");
}
