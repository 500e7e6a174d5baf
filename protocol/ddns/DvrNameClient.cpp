/*
 * Fits the DvrName provider into the common client: the base runs the connection and turns the
 * reply number into success or an exception, while this code writes the requests and finds the
 * number.
 */
#include "protocol/ddns/DvrNameClient.h"

#include <cstring>

#include "protocol/ddns/DdnsExchange.h"

DvrNameClient::DvrNameClient(const ProviderTable& table)
    : DynDnsClient(PROVIDER_DVR_NAME, table, table.entry(PROVIDER_DVR_NAME).server) {}

void DvrNameClient::sendExternalIpRequest(SocketChannel* channel) {
    sendCheckIpRequest(*channel, "/checkip.html");
}

void DvrNameClient::sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) {
    RequestWriter writer(channel);
    writer.send("GET /cgi-bin/ddns.cgi?");
    writer.send("domain=%s&", percentEncode(arguments.user).c_str());
    writer.send("passwd=%s", percentEncode(arguments.password).c_str());
    writer.send(" HTTP/1.1\r\n");
    writer.send("Host: %s\r\n", serverHost());
    // HTTP/1.1 keeps a connection open unless told otherwise, so the server is asked to close it
    // after the reply.
    writer.send("Connection: close\r\n");
    writer.send("Pragma: no-cache\r\n");
    writer.send("\r\n");
}

int32_t DvrNameClient::updateReplyCode(const char* reply) {
    struct Word {
        const char* text;
        int32_t number;
    };
    // In search order; the numbers are those of the common reply words.
    static const Word words[] = {{"OK", 1},        {"ERROR: -2", 1}, {"ERROR: -1", 5},
                                 {"ERROR: -3", 6}, {"ERROR: -4", 11}, {"ERROR: -5", 13}};
    // A status line such as "HTTP/1.1 200 OK" holds "OK" itself, so the search starts at the
    // header after it. "ERROR: -3" then gives 6, an authorization failure in receiveUpdateReplay.
    const char* content = std::strstr(reply, "Content-Type");
    if (content == nullptr) {
        return -1;
    }
    for (const Word& word : words) {
        if (std::strstr(content, word.text) != nullptr) {
            return word.number;
        }
    }
    return -1;
}
