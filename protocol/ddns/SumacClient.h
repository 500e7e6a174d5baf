#pragma once

#include "protocol/ddns/DynDnsClient.h"

// The HTTP update of the Sumac provider.
class SumacClient : public DynDnsClient {
public:
    explicit SumacClient(const ProviderTable& table);

protected:
    void sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) override;
};
