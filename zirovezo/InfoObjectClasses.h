#pragma once

#include <vector>

#include "platform/com/ClassFactory.h"

// The identifiers of one class of info objects. Its ProgID is "Zirovezo.<coclass>.1", with the
// version-independent "Zirovezo.<coclass>"; its description "<coclass> Class".
struct InfoClassIdentity {
    const char* coclass;
    const char* interfaceName;
    const CLSID& clsid;
    const IID& iid;
    bool withAppId;  // the class key names the control's AppID
};

// The classes of the automation info objects, asked first for a class object; each with what it
// registers.
struct InfoObjectClass {
    const InfoClassIdentity* identity;
    IClassFactory* factory;
};

std::vector<InfoObjectClass>& infoObjectClasses();
