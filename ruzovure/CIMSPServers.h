#pragma once

#include "CIMSPList.h"
#include "CIMSPServer.h"

// The server's list of integration servers.
class CIMSPServers : public CIMSPList<CIMSPServer> {
public:
    CIMSPServers() : CIMSPList(u"Servers") {}
};
