#pragma once

#include <vector>

#include "platform/com/TypeInfo.h"

// The control's automation contract: its dispatch interface, its event interface and the
// enumerations of its type library, as declared.
const platform::com::InterfaceDescription& dispatchInterfaceDescription();
const platform::com::InterfaceDescription& eventInterfaceDescription();
const std::vector<platform::com::EnumDescription>& typeLibraryEnumerations();
