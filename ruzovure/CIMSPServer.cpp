/*
 * Maps a server entry to five named fields and back. Reading uses the keys of writing and replaces
 * all five members, so a new field belongs in both methods.
 */
#include "CIMSPServer.h"

void CIMSPServer::WriteFields(CSerializationInfo& fields) const {
    fields.AddValue(u"ServerID", _serverID);
    fields.AddValue(u"ServerType", _serverType);
    fields.AddValue(u"Address", _address);
    fields.AddValue(u"Port", _port);
    fields.AddValue(u"Alived", _alived);
}

void CIMSPServer::ReadFields(const CSerializationInfo& fields) {
    _serverID = fields.GetInt64(u"ServerID");
    _serverType = fields.GetInt32(u"ServerType");
    _address = fields.GetString(u"Address", u"");
    _port = fields.GetInt32(u"Port");
    _alived = fields.GetBoolean(u"Alived");
}
