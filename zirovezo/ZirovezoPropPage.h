#pragma once

#include "platform/com/Object.h"

// The control's property page: it has no controls and no properties of its own.
class ZirovezoPropPage : public IUnknown, public platform::com::RefCounted {
public:
    explicit ZirovezoPropPage(platform::com::ModuleCount& module) : RefCounted(&module) {}
    COM_UNKNOWN_METHODS({&platform::com::IID_IUnknown, static_cast<IUnknown*>(this)})
};
