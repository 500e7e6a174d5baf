#include "zezoz2/discovery/Zeroconf.h"

#include <cstdlib>
#include <dlfcn.h>

Zeroconf* Zeroconf::getInstance() {
    struct Default : Zeroconf {
        Default() : Zeroconf(kLibrary) {}
    };
    return singletonInstance<Default>();
}

Zeroconf::Zeroconf(const std::string& library) {
    // The compatibility library writes a warning to stderr on every call unless told not to.
    ::setenv("AVAHI_COMPAT_NOWARN", "1", 0);
    _module = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
}

Zeroconf::~Zeroconf() {
    if (_module) {
        ::dlclose(_module);
    }
}

void* Zeroconf::symbol(const char* name) const { return _module ? ::dlsym(_module, name) : nullptr; }

void Zeroconf::release(DNSServiceRef reference) const {
    if (reference) {
        if (auto function = deallocate()) {
            function(reference);
        }
    }
}
