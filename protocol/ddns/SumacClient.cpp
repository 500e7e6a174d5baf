#include "protocol/ddns/SumacClient.h"

#include "protocol/ddns/DdnsExchange.h"

SumacClient::SumacClient(const ProviderTable& table)
    : DynDnsClient(PROVIDER_SUMAC, table, table.checkIpServer()) {}

void SumacClient::sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) {
    const std::string credentials = encodeBasicCredentials(arguments.user, arguments.password);
    RequestWriter writer(channel);
    writer.send("GET /nic/update?");
    writer.send("hostname=%s&", percentEncode(arguments.hostname).c_str());
    writer.send("myip=%s", percentEncode(arguments.ipAddress).c_str());
    writer.send(" HTTP/1.0\r\n");
    sendCommonHeaders(channel, "Dizuvi Security", credentials.c_str(), arguments);
}
