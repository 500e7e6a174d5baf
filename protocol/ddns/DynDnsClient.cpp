/*
 * Asks a web page for this host's public address and registers a host name with the provider, each
 * in one HTTP exchange on its own connection. update checks its arguments, then runExchange hands
 * the channel to sendUpdateRequest and receiveUpdateReplay, both virtual, so a derived client can
 * change the request or the reply words and keep the rest. A reply is judged twice: first its HTTP
 * status, then the provider's word in the text. A bad status or word leaves as a DdnsException;
 * update itself never returns false.
 */
#include "protocol/ddns/DynDnsClient.h"

#include <cstdio>
#include <cstring>

#include "basekit/socket/SocketChannel.h"
#include "protocol/ddns/DdnsException.h"
#include "protocol/ddns/DdnsExchange.h"
#include "protocol/ddns/ReplyReader.h"

namespace {

constexpr uint32_t REPLY_LIMIT = 30000;
constexpr std::size_t HOSTNAME_LENGTH = 64;
constexpr std::size_t IP_ADDRESS_LENGTH = 15;

struct ReplyWord {
    const char* text;
    int32_t number;
};

// In search order: the first word found gives the number.
constexpr ReplyWord REPLY_WORDS[] = {
    {"\ngood", 1},     {"Success", 1},     {"\nnochg", 2},   {"\nbadsys", 3},   {"\nbadagent", 4},
    {"\nbadauth", 5},  {"\n!donator", 6},  {"\nnotfqdn", 7}, {"\n!yours", 8},   {"\nnohost", 9},
    {"\nnumhost", 10}, {"\nabuse", 11},    {"\ndnserr", 12}, {"\n911", 13},     {"\nbadparam", 14},
};

} // namespace

DynDnsClient::DynDnsClient(const ProviderTable& table)
    : DynDnsClient(PROVIDER_DYNDNS, table, table.checkIpServer()) {}

// Both endpoints are copied, so these members do not depend on the table's lifetime.
DynDnsClient::DynDnsClient(int32_t providerId, const ProviderTable& table, const ProviderEndpoint& externalIpServer)
    : Zudozivu(providerId), _server(table.entry(providerId).server), _externalIpServer(externalIpServer) {}

void DynDnsClient::externalIpAddress(char* result) {
    // Emptied first, so that a failed exchange leaves an empty text rather than old content.
    result[0] = '\0';
    runExchange(_externalIpServer, [&](SocketChannel& channel) {
        sendExternalIpRequest(&channel);
        receiveExternalIpAddress(channel, result);
    });
}

void DynDnsClient::sendExternalIpRequest(SocketChannel* channel) {
    sendCheckIpRequest(*channel, "/");
}

void DynDnsClient::sendCheckIpRequest(SocketChannel& channel, const char* path) {
    RequestWriter writer(channel);
    writer.send("GET %s HTTP/1.0\r\n", path);
    writer.send("Host: %s\r\n", _externalIpServer.host.c_str());
    writer.send("Connection: close\r\n");
    writer.send("\r\n");
}

void DynDnsClient::receiveExternalIpAddress(SocketChannel& channel, char* result) {
    const std::string reply = readHttpReply(channel);
    requireStatusOk(reply);
    const std::size_t open = reply.find("<body>");
    const std::size_t close = reply.find("</body>");
    // The order test guards the subtraction below, which would wrap round in unsigned arithmetic.
    if (open == std::string::npos || close == std::string::npos || close < open) {
        THROW_DDNS(DdnsException::SERVER_FAILURE);
    }
    const std::string body = reply.substr(open + 6, close - open - 6);
    const std::size_t colon = body.find(':');
    if (colon == std::string::npos) {
        THROW_DDNS(DdnsException::SERVER_FAILURE);
    }
    copyBounded(result, colon + 2 <= body.size() ? body.c_str() + colon + 2 : "", IP_ADDRESS_LENGTH);
}

void DynDnsClient::query(const char* name, char* result) {
    resolveName(name, result);
}

bool DynDnsClient::update(const char* product, const char* version, const char* user, const char* password,
                          const char* hostname, const char* ipAddress, uint16_t streamPort, uint16_t httpPort,
                          bool useMacAccount, char* resultHostname, char* resultIpAddress) {
    const UpdateArguments arguments{product,   version,    user,     password,     hostname,
                                    ipAddress, streamPort, httpPort, useMacAccount};
    // Product and version go unencoded into the User-Agent line, so they are checked before a
    // connection is made. The other texts are percent-encoded or base64 in the requests here,
    // where a line break cannot survive.
    requireSingleLine(product);
    requireSingleLine(version);
    checkUpdate(arguments);
    runExchange(_server, [&](SocketChannel& channel) {
        sendUpdateRequest(channel, arguments);
        receiveUpdateReplay(channel);
    });
    // Reached only when the exchange raised nothing. The results repeat the arguments, not the
    // reply, and need 65 and 16 bytes.
    copyBounded(resultHostname, hostname, HOSTNAME_LENGTH);
    copyBounded(resultIpAddress, ipAddress, IP_ADDRESS_LENGTH);
    return true;
}

void DynDnsClient::sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) {
    const std::string credentials = encodeBasicCredentials(arguments.user, arguments.password);
    RequestWriter writer(channel);
    writer.send("GET /nic/update/?");
    writer.send("system=dyndns&");
    writer.send("hostname=%s&", percentEncode(arguments.hostname).c_str());
    writer.send("myip=%s&", percentEncode(arguments.ipAddress).c_str());
    writer.send("wildcard=NOCHG&");
    writer.send(" HTTP/1.0\r\n");
    sendCommonHeaders(channel, "Dizuvi Security", credentials.c_str(), arguments);
}

void DynDnsClient::sendHostnameUpdate(SocketChannel& channel, const char* path, const char* ipEnd,
                                      const char* firm, const std::string& credentials,
                                      const UpdateArguments& arguments) {
    RequestWriter writer(channel);
    writer.send("GET %s", path);
    writer.send("hostname=%s&", percentEncode(arguments.hostname).c_str());
    writer.send("myip=%s%s", percentEncode(arguments.ipAddress).c_str(), ipEnd);
    writer.send(" HTTP/1.0\r\n");
    sendCommonHeaders(channel, firm, credentials.c_str(), arguments);
}

void DynDnsClient::sendCommonHeaders(SocketChannel& channel, const char* firm, const char* credentials,
                                     const UpdateArguments& arguments) {
    RequestWriter writer(channel);
    writer.send("Authorization: Basic %s\r\n", credentials);
    writer.send("User-Agent: %s - %s - %s\r\n", firm, arguments.product ? arguments.product : "",
                arguments.version ? arguments.version : "");
    writer.send("Host: %s\r\n", serverHost());
    writer.send("\r\n");
}

std::string DynDnsClient::readHttpReply(SocketChannel& channel) {
    return readReply(channel, {REPLY_LIMIT, httpReplyComplete, 0});
}

void DynDnsClient::requireStatusOk(const std::string& reply) {
    const int32_t status = statusCode(reply.c_str());
    if (status == 401) {
        THROW_DDNS(DdnsException::AUTHORIZATION_FAILURE);
    }
    if (status != 200) {
        THROW_DDNS(DdnsException::SERVER_FAILURE);
    }
}

void DynDnsClient::receiveUpdateReplay(SocketChannel& channel) {
    const std::string reply = readHttpReply(channel);
    requireStatusOk(reply);
    const int32_t number = updateReplyCode(reply.c_str());
    // Each THROW_DDNS leaves the method, so the groups do not fall into each other. The default
    // takes 12, 13 and the -1 of a text without a known word.
    switch (number) {
    case 1:
    case 2:
        return;
    case 3:
    case 4:
        THROW_DDNS(DdnsException::INTERNAL_ERROR);
    case 5:
    case 6:
    case 14:
        THROW_DDNS(DdnsException::AUTHORIZATION_FAILURE);
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        THROW_DDNS(DdnsException::WRONG_HOSTNAME);
    default:
        THROW_DDNS(DdnsException::SERVER_FAILURE);
    }
}

int32_t DynDnsClient::updateReplyCode(const char* reply) {
    // Table order decides, not the position in the reply. The leading "\n" ties a word to the
    // start of a line, so "good" in the middle of a header is not taken for the result; "Success"
    // matches anywhere.
    for (const ReplyWord& word : REPLY_WORDS) {
        if (std::strstr(reply, word.text) != nullptr) {
            return word.number;
        }
    }
    return -1;
}

int32_t DynDnsClient::statusCode(const char* reply) {
    int status = -1;
    // %*c skips the minor version digit without counting it, so "HTTP/1.0 200 OK" and "HTTP/1.1
    // 200 OK" both give 200. A reply cut before the number gives -1, which requireStatusOk treats
    // as a server failure.
    if (std::sscanf(reply, "HTTP/1.%*c %3d", &status) != 1) {
        return -1;
    }
    return status;
}
