#pragma once

#include "protocol/ddns/DynDnsClient.h"

// The HTTP/1.1 update of the DvrName provider: the registered domain and its password in the query
// string, the reply's numbered error words after its Content-Type header.
class DvrNameClient : public DynDnsClient {
public:
    explicit DvrNameClient(const ProviderTable& table);

    void sendExternalIpRequest(SocketChannel* channel) override;
    int32_t updateReplyCode(const char* reply) override;

protected:
    void sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) override;
};
