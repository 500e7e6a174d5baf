#pragma once

#include "platform/com/ClassFactory.h"
#include "basekit/UniqueID.h"

// The library's process-wide objects, built in this order when it is loaded and destroyed in
// reverse when it is unloaded.
struct ZirovezoModule {
    ZirovezoModule();

    platform::com::ModuleCount count;                      // objects alive and server locks
    platform::com::ClassFactory controlFactory;
    platform::com::ClassFactory propPageFactory;
    UniqueID fallbackSiteId;                                 // the site id of a screen slot without a site
};

ZirovezoModule& zirovezoModule();
