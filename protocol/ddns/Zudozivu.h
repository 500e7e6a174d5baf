#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/NetworkAdapters.h"
#include "protocol/ddns/DdnsText.h"

// The source of the system's adapter list; tests put their own in.
using AdapterSource = std::function<std::vector<platform::net::AdapterInfo>()>;

// The abstract DDNS client: one per provider protocol. Every operation is synchronous, opens its own
// connection and closes it before it returns or throws DdnsException.
class Zudozivu {
public:
    explicit Zudozivu(int32_t providerId);
    Zudozivu(const Zudozivu&) = delete;
    Zudozivu& operator=(const Zudozivu&) = delete;
    virtual ~Zudozivu() = default;

    // This host's public IPv4 address as dotted text into a 16-byte buffer.
    virtual void externalIpAddress(char* result) = 0;
    // The registered name's IPv4 address as dotted text.
    virtual void query(const char* name, char* result) = 0;
    // Registers hostname and ipAddress; true when the provider accepted it, and then fills resultHostname
    // (64 characters and a terminator) and resultIpAddress (15 and a terminator).
    virtual bool update(const char* product, const char* version, const char* user, const char* password,
                        const char* hostname, const char* ipAddress, uint16_t streamPort, uint16_t httpPort,
                        bool useMacAccount, char* resultHostname, char* resultIpAddress) = 0;
    // Nothing replaces or calls it.
    virtual int32_t status() { return 0; }
    virtual bool keepAlive(const char* product, const char* version, const char* hostname, const char* ipAddress,
                           uint16_t streamPort, uint16_t httpPort);
    // The refresh period in milliseconds that the provider asked for.
    virtual int32_t refreshPeriod() { return 0; }
    virtual void updateLoginInfo(const char* first, const char* second, const char* third);
    virtual bool isValidUser(const char* user) const;
    // The short reply word of a DdnsException code.
    virtual const char* errorText(int32_t code);

    int32_t providerId() const { return _providerId; }
    void setAdapterPosition(int32_t position) { _adapterPosition = position; }
    // The first IPv4 address of the adapter at the adapter position; "0.0.0.0" when there is none.
    std::string localIpAddress() const;
    // The hardware address of the first adapter; the last one found (zeros at first) when there is none.
    MacAddress macAddress();

    void setAdapterSource(AdapterSource source) { _adapters = std::move(source); }

protected:
    // The DNS lookup of a registered name: at most 15 characters of the dotted address.
    static void resolveName(const char* name, char* result);

private:
    int32_t _providerId;
    int32_t _adapterPosition = 0;
    AdapterSource _adapters;
    MacAddress _mac{};
};
