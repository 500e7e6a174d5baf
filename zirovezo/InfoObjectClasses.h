#pragma once

#include <vector>

#include "platform/com/ClassFactory.h"

// The classes of the automation info objects, asked first for a class object; each with the
// registration it adds and removes.
struct InfoObjectClass {
    CLSID clsid;
    IClassFactory* factory;
    bool (*registerClass)(bool install);
};

std::vector<InfoObjectClass>& infoObjectClasses();
