#pragma once

#include "protocol/ddns/DynDnsClient.h"

class AbstractSetup;

// The Oakt provider's client: an HTTP/1.1 post of a base64 form with the customer code, the service
// password and the adapter's hardware address, answered with numbered error words.
class OaktClient : public DynDnsClient {
public:
    // The service password is read from the settings store at each update.
    OaktClient(const ProviderTable& table, AbstractSetup& settings);

    const char* errorText(int32_t code) override;
    int32_t updateReplyCode(const char* reply) override;
    void sendExternalIpRequest(SocketChannel* channel) override;

protected:
    void sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) override;
    void receiveUpdateReplay(SocketChannel& channel) override;

private:
    AbstractSetup& _settings;
};
