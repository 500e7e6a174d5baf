#pragma once

#include <string>

#include "protocol/ddns/ProviderTable.h"
#include "protocol/ddns/Zudozivu.h"

class SocketChannel;

// The common HTTP client: this host's public address from a check-IP page, names through the ordinary DNS,
// and one HTTP/1.0 update exchange whose reply is read as a provider reply word.
class DynDnsClient : public Zudozivu {
public:
    explicit DynDnsClient(const ProviderTable& table);

    void externalIpAddress(char* result) override;
    void query(const char* name, char* result) override;
    bool update(const char* product, const char* version, const char* user, const char* password,
                const char* hostname, const char* ipAddress, uint16_t streamPort, uint16_t httpPort,
                bool useMacAccount, char* resultHostname, char* resultIpAddress) override;

    // The provider's server host name.
    virtual const char* serverHost() const { return _server.host.c_str(); }
    // Sends the check-IP request on a connected channel.
    virtual void sendExternalIpRequest(SocketChannel* channel);
    // The number of the first reply word found in the text, or -1.
    virtual int32_t updateReplyCode(const char* reply);

    // The HTTP status of a reply's status line, or -1.
    static int32_t statusCode(const char* reply);

protected:
    // The update's arguments, as the requests take them.
    struct UpdateArguments {
        const char* product;
        const char* version;
        const char* user;
        const char* password;
        const char* hostname;
        const char* ipAddress;
        uint16_t streamPort;
        uint16_t httpPort;
        bool useMacAccount;
    };

    DynDnsClient(int32_t providerId, const ProviderTable& table, const ProviderEndpoint& externalIpServer);

    // Checks made before anything is sent.
    virtual void checkUpdate(const UpdateArguments&) {}
    virtual void sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments);
    // Reads the update reply and judges its status and reply word.
    virtual void receiveUpdateReplay(SocketChannel& channel);

    // Reads the check-IP page and writes the address it holds.
    void receiveExternalIpAddress(SocketChannel& channel, char* result);
    // The whole HTTP reply, within the 30-second limit.
    static std::string readHttpReply(SocketChannel& channel);
    // 200 goes on; 401 raises code 3; any other status raises code 2.
    static void requireStatusOk(const std::string& reply);
    // The "GET <path> HTTP/1.0" check-IP request with its Host and Connection lines.
    void sendCheckIpRequest(SocketChannel& channel, const char* path);
    // "GET <path>hostname=<hostname>&myip=<ipAddress><ipEnd> HTTP/1.0" and the common headers.
    void sendHostnameUpdate(SocketChannel& channel, const char* path, const char* ipEnd, const char* firm,
                            const std::string& credentials, const UpdateArguments& arguments);
    // The Authorization, User-Agent and Host lines and the empty line that end an update request.
    void sendCommonHeaders(SocketChannel& channel, const char* firm, const char* credentials,
                           const UpdateArguments& arguments);

    const ProviderEndpoint& server() const { return _server; }
    const ProviderEndpoint& externalIpServer() const { return _externalIpServer; }

private:
    ProviderEndpoint _server;
    ProviderEndpoint _externalIpServer;
};
