/*
 * Walks the adapter list once, logging each adapter and filling in the registration's private
 * address and MAC address. With no adapters it notifies the window instead.
 */
#include "AdapterSelection.h"

#include "DDNSInfo.h"
#include "LogFile.h"
#include "NotifyWindow.h"
#include "ResultCodes.h"

#include <new>

namespace zudozivu {

namespace {
constexpr const char* kVirtualAdapterRange = "005056";
}

int SelectAdapter(DDNSInfo& info, const AdapterSource& source, LogFile& log, const NotifyWindow& window) {
    int result = kNoEthernetAdapter;
    std::vector<NetworkAdapter> adapters;
    try {
        adapters = GetAdapterList(source);
    } catch (const std::bad_alloc&) {
        // Only running out of memory is caught here; other exceptions reach the caller.
        return kConnectionFailed;
    }
    if (adapters.empty()) {
        // Without any adapter the internet cannot be reached.
        window.send(info.notifyWindow, kReachabilityMessage, 0, 0);
        return kNoEthernetAdapter;
    }
    for (const NetworkAdapter& adapter : adapters) {
        for (const std::string& entry :
             {adapter.IpAddress(0), adapter.Description(), adapter.SubnetMask(0), adapter.Gateway(0),
              adapter.DnsServer(0), adapter.DnsServer(1), adapter.MacAddress()})
            log.WriteLog(entry);
        const std::string mac = adapter.MacAddress();
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix. The adapter has been logged by then.
        if (mac.rfind(kVirtualAdapterRange, 0) == 0)
            continue;
        // An adapter with an empty address leaves the field open for the next one.
        if (info.privateAddress.empty())
            info.privateAddress = adapter.IpAddress(0);
        // The loop goes on after a match, so a later Ethernet adapter replaces the MAC address.
        if (adapter.Type() == platform::net::kAdapterTypeEthernet) {
            info.macAddress = mac;
            log.WriteLog(mac);
            result = kDone;
        }
    }
    return result;
}

} // namespace zudozivu
