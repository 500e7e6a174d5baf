#pragma once

#include "protocol/ddns/DynDnsClient.h"

// The HTTP update of the Linden provider: the account in the query string (the adapter's hardware address
// when none is given), and the device's ports. Only host names under the provider's domain are taken.
class LindenClient : public DynDnsClient {
public:
    explicit LindenClient(const ProviderTable& table);

protected:
    void checkUpdate(const UpdateArguments& arguments) override;
    void sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) override;
};
