#pragma once

#include <string>

#include "protocol/ddns/DynDnsClient.h"

// The client of the directory service: a line-based "BMSP/0.3" text protocol on the directory server.
// It resolves registered recorder names, registers devices and keeps registrations alive.
class JuniperClient : public DynDnsClient {
public:
    explicit JuniperClient(const ProviderTable& table);

    // Writes an empty text.
    void externalIpAddress(char* result) override;
    // The name's address into a 64-byte buffer, left as it is when the reply names none.
    void query(const char* name, char* result) override;
    bool update(const char* product, const char* version, const char* user, const char* password,
                const char* hostname, const char* ipAddress, uint16_t streamPort, uint16_t httpPort,
                bool useMacAccount, char* resultHostname, char* resultIpAddress) override;
    bool keepAlive(const char* product, const char* version, const char* hostname, const char* ipAddress,
                   uint16_t streamPort, uint16_t httpPort) override;
    int32_t refreshPeriod() override { return _refreshPeriod; }

protected:
    // The reply text, its status judged: 200 goes on, 400 raises code 5, any other code 2.
    std::string receiveQueryReply(SocketChannel& channel);
    // The reply of a registration or keep-alive: takes its refresh period (0 when it gives none).
    void receiveUpdateReplay(SocketChannel& channel) override;

private:
    // Sends the request in one send and reads the reply.
    std::string exchange(const std::string& request);
    // Logs the request as given, sends the real one and reads the reply.
    void registrationExchange(const std::string& request, const std::string& loggedRequest);

    int32_t _refreshPeriod = 0;
};
