#pragma once

#include "CIMSPList.h"
#include "CIMSPIPDevice.h"

// The server's list of IP devices.
class CIMSPIPDevices : public CIMSPList<CIMSPIPDevice> {
public:
    CIMSPIPDevices() : CIMSPList(u"IPDevices") {}
};
