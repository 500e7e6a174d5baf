#pragma once

#include <cstdint>
#include <dns_sd.h>
#include <memory>
#include <set>
#include <vector>

#include "platform/ui/Messages.h"

namespace platform::ui {
class SocketNotice;
}
class IZeroconfServiceBrowserListener;
class Zeroconf;
class ZeroconfService;

// Browses for the recorders' service type for the main window's whole run, keeps the announced services in
// announcement order and tells its listeners of each batch of changes.
class ZeroconfServiceBrowser {
public:
    explicit ZeroconfServiceBrowser(Zeroconf& zeroconf);
    ~ZeroconfServiceBrowser();
    ZeroconfServiceBrowser(const ZeroconfServiceBrowser&) = delete;
    ZeroconfServiceBrowser& operator=(const ZeroconfServiceBrowser&) = delete;

    // Stops, then browses when the library is loaded; true when browsing started.
    bool start();
    // Ends browsing and frees the services; a running resolve ends as failed.
    void stop();
    // Has the browse socket's readiness posted to the window as the message; stops browsing on failure.
    bool selectSocket(platform::ui::HWND window, uint32_t message);
    // The posted message's handling: processes the browse replies that arrived, unless a resolve runs (they
    // are then read once it ended).
    void onSocketNotice();

    void addListener(IZeroconfServiceBrowserListener* listener) { _listeners.insert(listener); }
    void removeListener(IZeroconfServiceBrowserListener* listener) { _listeners.erase(listener); }

    bool isBrowsing() const { return _browseReference != nullptr; }
    // The found services, in announcement order.
    std::vector<ZeroconfService*> foundServices() const;

    // While a resolve runs, browse notices wait.
    void holdNotices();
    void releaseNotices();

private:
    static void DNSSD_API onBrowseReply(DNSServiceRef reference, DNSServiceFlags flags, uint32_t interfaceIndex,
                                        DNSServiceErrorType error, const char* name, const char* type,
                                        const char* domain, void* context);
    void finishBatch();
    static std::vector<ZeroconfService*> pointers(const std::vector<std::shared_ptr<ZeroconfService>>& list);

    Zeroconf& _zeroconf;
    DNSServiceRef _browseReference = nullptr;
    std::set<IZeroconfServiceBrowserListener*> _listeners;
    // Shared with a running resolve, which keeps its service alive until it returns.
    std::vector<std::shared_ptr<ZeroconfService>> _found;
    std::vector<std::shared_ptr<ZeroconfService>> _added;
    std::vector<std::shared_ptr<ZeroconfService>> _removed;
    std::unique_ptr<platform::ui::SocketNotice> _notice;
    int32_t _holds = 0;
};
