/*
 * Writes the provider's update as one HTTP GET whose query string carries the account, host name,
 * address and ports. checkUpdate judges the host name, and sendUpdateRequest puts the request
 * together line by line on a channel it is given, so neither of them opens a connection or reads a
 * reply.
 */
#include "protocol/ddns/LindenClient.h"

#include <cstring>

#include "protocol/ddns/DdnsException.h"
#include "protocol/ddns/DdnsExchange.h"

namespace {
// The system word the provider expects.
constexpr const char* SYSTEM_WORD = "dvrs";

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }
} // namespace

LindenClient::LindenClient(const ProviderTable& table)
    : DynDnsClient(PROVIDER_LINDEN, table, table.checkIpServer()) {}

void LindenClient::checkUpdate(const UpdateArguments& arguments) {
    // A null host name is searched as empty text, so strstr never receives a null pointer.
    if (std::strstr(orEmpty(arguments.hostname), serverHost()) == nullptr) {
        THROW_DDNS(DdnsException::WRONG_HOSTNAME);
    }
}

void LindenClient::sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) {
    const std::string mac = macText(macAddress(), "%02x", "");
    // User and password fall back separately. Either pointer may point into mac, which must
    // therefore outlive the sends below.
    const char* user = *orEmpty(arguments.user) != '\0' ? arguments.user : mac.c_str();
    const char* password = *orEmpty(arguments.password) != '\0' ? arguments.password : mac.c_str();
    RequestWriter writer(channel);
    writer.send("GET /ddns/dvrs/update?");
    writer.send("username=%s&", percentEncode(user).c_str());
    writer.send("password=%s&", percentEncode(password).c_str());
    writer.send("system=%s&", SYSTEM_WORD);
    writer.send("hostname=%s&", percentEncode(arguments.hostname).c_str());
    writer.send("myip=%s&", percentEncode(arguments.ipAddress).c_str());
    writer.send("mymac=%s&", mac.c_str());
    writer.send("myport=%d&", arguments.httpPort);
    writer.send("myport_ctl=%d&", arguments.streamPort);
    writer.send("myport_pl=%d&", arguments.streamPort);
    // The last parameter, so no '&' follows; a streamPort of 8016 gives 8016 twice above and 8017
    // here.
    writer.send("myport_pb=%d", arguments.streamPort + 1);
    writer.send(" HTTP/1.0\r\n");
    writer.send("Connection: keep-alive\r\n");
    writer.send("Host: %s\r\n", serverHost());
    writer.send("Accept: text/html, */*\r\n");
    writer.send("Accept-Encoding: identity\r\n");
    writer.send("User-Agent: %s - %s - %s\r\n", "Quorlan", orEmpty(arguments.product), orEmpty(arguments.version));
    writer.send("\r\n");
}
