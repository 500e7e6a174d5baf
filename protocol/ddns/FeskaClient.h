#pragma once

#include <cstdint>

#include "protocol/ddns/ProviderTable.h"
#include "protocol/ddns/Zudozivu.h"

class SocketChannel;

// The Feska provider's client: one fixed 57-byte record each way over TCP.
class FeskaClient : public Zudozivu {
public:
    static constexpr int32_t RECORD_SIZE = 57;

    explicit FeskaClient(const ProviderTable& table);

    // Leaves the result as it was.
    void externalIpAddress(char*) override {}
    void query(const char* name, char* result) override;
    // Registers user (the name) with ipAddress, streamPort and httpPort as the request kind; the results
    // are user and ipAddress.
    bool update(const char* product, const char* version, const char* user, const char* password,
                const char* hostname, const char* ipAddress, uint16_t streamPort, uint16_t httpPort,
                bool useMacAccount, char* resultHostname, char* resultIpAddress) override;

    const char* serverHost() const { return _server.host.c_str(); }

private:
    // The whole reply record; code 1 when it does not arrive whole within the time and the tries.
    void receiveRecord(SocketChannel& channel, uint8_t* record, uint16_t requestKind);
    static void judgeRecord(const uint8_t* record);

    ProviderEndpoint _server;
};
