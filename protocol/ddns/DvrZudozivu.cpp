/*
 * Picks the update form by the MAC account flag: without it the base class's request goes out,
 * with it the hardware address logs in.
 */
#include "protocol/ddns/DvrZudozivu.h"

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
    // An adapter 00 1A 2B 3C 4D 5E gives "001a2b3c4d5e:001a2b3c4d5e" before base64; the caller's
    // user and password are not sent.
    sendHostnameUpdate(channel, "/nic/regupdate/?", "", "Dizuvi Security",
                       encodeBasicCredentials(account.c_str(), account.c_str()), arguments);
}
