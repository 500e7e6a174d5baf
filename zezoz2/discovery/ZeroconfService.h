#pragma once

#include <cstdint>
#include <dns_sd.h>
#include <map>
#include <memory>
#include <string>

#include "appdata/Site.h"

class Zeroconf;
class ZeroconfServiceBrowser;

// One announced recorder: where it was announced and, once resolved, its site record and TXT pairs.
class ZeroconfService : public std::enable_shared_from_this<ZeroconfService> {
public:
    static constexpr size_t kNameLength = 63;
    // A TXT key or value longer than this is skipped.
    static constexpr size_t kTxtLength = 15;
    // The rounds of the resolve's wait and the wait of each.
    static constexpr int32_t kResolveRounds = 51;
    static constexpr int32_t kRoundMilliseconds = 100;

    // The name is cut to its first 63 characters.
    ZeroconfService(Zeroconf& zeroconf, uint32_t interfaceIndex, const char* name,
                    ZeroconfServiceBrowser* browser = nullptr);
    ~ZeroconfService();
    ZeroconfService(const ZeroconfService&) = delete;
    ZeroconfService& operator=(const ZeroconfService&) = delete;

    // Fills the site from the service's record and its host's address, waiting at most about 5 s while the
    // thread's other messages are served. False at once when a resolve of it runs already, and false when no
    // usable answer came in time.
    bool resolve();
    // Ends a running resolve as failed, at its next round.
    void cancelResolve() { _cancelled = true; }

    // The TXT value of a key, or null.
    const std::string* txtValue(const std::string& key) const;
    // A count from a TXT value: a decimal clamped to 0..16; missing or not all digits gives `missing`.
    static int32_t countValue(const std::string* value, int32_t missing);

    // Connectable: no resolve running, announced on an interface, and resolved to an address.
    bool isUsable() const;
    bool isResolving() const { return _resolving; }
    bool isSame(const ZeroconfService& other) const;

    uint32_t interfaceIndex() const { return _interfaceIndex; }
    const std::string& name() const { return _name; }
    Site& site() { return _site; }
    const Site& site() const { return _site; }
    const std::map<std::string, std::string>& txtValues() const { return _txt; }

    // The browser no longer holds the service (it stopped); a running resolve still ends cleanly.
    void detach() { _browser = nullptr; }

private:
    static void DNSSD_API onResolveReply(DNSServiceRef reference, DNSServiceFlags flags, uint32_t interfaceIndex,
                                         DNSServiceErrorType error, const char* fullName, const char* host,
                                         uint16_t port, uint16_t txtLength, const unsigned char* txtRecord,
                                         void* context);
    void parseTxt(const unsigned char* record, uint16_t length);
    bool waitReadable(int descriptor, int32_t& rounds);
    bool resolveHost(const std::string& host, int32_t& rounds);
    bool runResolve();

    Zeroconf& _zeroconf;
    ZeroconfServiceBrowser* _browser;
    DNSServiceRef _resolveReference = nullptr;
    uint32_t _interfaceIndex;
    std::string _name;
    std::map<std::string, std::string> _txt;
    bool _resolving = false;
    bool _cancelled = false;
    Site _site;
    // What the last reply gave, before the host's address is known.
    bool _replied = false;
    bool _replyUsable = false;
    std::string _host;
    uint16_t _port = 0;
};
