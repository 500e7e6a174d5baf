#pragma once

#include <dns_sd.h>
#include <string>

#include "basekit/thread/ISingleton.h"

// The process-wide holder of the DNS service discovery library, loaded at run time; without the library
// discovery is off. The functions are looked up by name at each use and are null when missing.
class Zeroconf : public ISingleton {
public:
    static constexpr const char* kLibrary = "libdns_sd.so.1";
    static constexpr const char* kServiceType = "_dizuvi-dvr._tcp";

    static Zeroconf* getInstance();

    // Loads the named library (a path or a soname); a missing library leaves the holder empty. Like every
    // singleton, the holder is created with new and freed at process end.
    explicit Zeroconf(const std::string& library);
    ~Zeroconf() override;

    bool isLoaded() const { return _module != nullptr; }

    using BrowseFunction = DNSServiceErrorType (*)(DNSServiceRef*, DNSServiceFlags, uint32_t, const char*,
                                                   const char*, DNSServiceBrowseReply, void*);
    using ResolveFunction = DNSServiceErrorType (*)(DNSServiceRef*, DNSServiceFlags, uint32_t, const char*,
                                                    const char*, const char*, DNSServiceResolveReply, void*);
    using SockFdFunction = int (*)(DNSServiceRef);
    using ProcessResultFunction = DNSServiceErrorType (*)(DNSServiceRef);
    using DeallocateFunction = void (*)(DNSServiceRef);
    using TxtCountFunction = uint16_t (*)(uint16_t, const void*);
    using TxtItemFunction = DNSServiceErrorType (*)(uint16_t, const void*, uint16_t, uint16_t, char*, uint8_t*,
                                                    const void**);

    BrowseFunction browse() const { return function<BrowseFunction>("DNSServiceBrowse"); }
    ResolveFunction resolve() const { return function<ResolveFunction>("DNSServiceResolve"); }
    SockFdFunction sockFd() const { return function<SockFdFunction>("DNSServiceRefSockFD"); }
    ProcessResultFunction processResult() const {
        return function<ProcessResultFunction>("DNSServiceProcessResult");
    }
    DeallocateFunction deallocate() const { return function<DeallocateFunction>("DNSServiceRefDeallocate"); }
    TxtCountFunction txtCount() const { return function<TxtCountFunction>("TXTRecordGetCount"); }
    TxtItemFunction txtItem() const { return function<TxtItemFunction>("TXTRecordGetItemAtIndex"); }

    // Releases a reference when the library has the function; nothing for null.
    void release(DNSServiceRef reference) const;

private:
    template <class F> F function(const char* name) const { return reinterpret_cast<F>(symbol(name)); }
    void* symbol(const char* name) const;

    void* _module = nullptr;
};
