#include "protocol/ddns/DvrZudozivu.h"

#include "protocol/ddns/DdnsExchange.h"

DvrZudozivu::DvrZudozivu(const ProviderTable& table)
    : DynDnsClient(PROVIDER_DVR_ZUDOZIVU, table, table.entry(PROVIDER_DVR_NAME).server) {}

void DvrZudozivu::sendExternalIpRequest(SocketChannel* channel) {
    sendCheckIpRequest(*channel, "/checkip.html");
}

void DvrZudozivu::sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) {
    if (!arguments.useMacAccount) {
        DynDnsClient::sendUpdateRequest(channel, arguments);
        return;
    }
    // The provider's accounts are the adapter's hardware address, in its natural byte order.
    const std::string account = macText(macAddress(), "%02x", "");
    const std::string credentials = encodeBasicCredentials(account.c_str(), account.c_str());
    RequestWriter writer(channel);
    writer.send("GET /nic/regupdate/?");
    writer.send("hostname=%s&", percentEncode(arguments.hostname).c_str());
    writer.send("myip=%s", percentEncode(arguments.ipAddress).c_str());
    writer.send(" HTTP/1.0\r\n");
    sendCommonHeaders(channel, "Dizuvi Security", credentials.c_str(), arguments);
}
