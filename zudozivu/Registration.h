#pragma once

#include "DDNSInfo.h"
#include "LibrarySettings.h"
#include "LogFile.h"
#include "Monitor.h"
#include "NetworkAdapter.h"
#include "NotifyWindow.h"
#include "Requests.h"

#include <string>

namespace zudozivu {

// The operations behind the exported functions, over the one registration record of the process.
class Registration {
public:
    struct Services {
        LibrarySettings settings;
        std::string logFolder;
        AdapterSource adapters;
        MonitorServices monitor;
    };

    explicit Registration(Services services);
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    // The process's registration: the system's adapters, address notices and ICMP probe, and the
    // settings file beside the library.
    static Registration& instance();

    int InitDDNSInfo(int kind, const char* textOne, const char* textTwo, uintptr_t notifyWindow);
    int SetDDNSServer(const char* domain);
    int RegisterDDNSInfo(const char* hostName, const char* userId, const char* password, int portOne,
                         int portTwo);
    int UpdateDDNSInfo();
    int RemoveDDNSInfo();
    void ClearDDNSInfo();
    bool IsValidUser(const char* userId);
    bool SetDeviceLoginInfo(const char* first, const char* second, const char* third);

    const DDNSInfo& info() const { return _info; }

private:
    DDNSInfo _info;
    LibrarySettings _settings;
    LogFile _log;
    NotifyWindow _window;
    AdapterSource _adapters;
    Requests _requests;
    Monitor _monitor; // last: its threads end before the rest goes
};

} // namespace zudozivu
