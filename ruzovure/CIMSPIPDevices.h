#pragma once

#include "CIMSPIPDevice.h"
#include "CIMSPList.h"

// The server's list of IP devices.
class CIMSPIPDevices : public CIMSPList<CIMSPIPDevice> {
public:
    CIMSPIPDevices() : CIMSPList(u"IPDevices") {}
};
