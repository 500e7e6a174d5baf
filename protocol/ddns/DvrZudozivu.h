#pragma once

#include "protocol/ddns/DynDnsClient.h"

// The common HTTP update, or with the MAC account the "regupdate" form whose user and password are both
// spelt from this computer's first adapter. Its public address comes from the check-IP page of the
// DvrName provider.
class DvrZudozivu : public DynDnsClient {
public:
    explicit DvrZudozivu(const ProviderTable& table);

    void sendExternalIpRequest(SocketChannel* channel) override;

protected:
    void sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) override;
};
