#pragma once

#include "protocol/ddns/DynDnsClient.h"

// The HTTP update of the ChangeIp provider.
class ChangeIpClient : public DynDnsClient {
public:
    explicit ChangeIpClient(const ProviderTable& table);

protected:
    void sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) override;
};
