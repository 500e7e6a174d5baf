/*
 * Sends this provider's update through the shared hostname update of DynDnsClient, supplying only
 * its own request path, separator, agent text and encoded credentials.
 */
#include "protocol/ddns/ChangeIpClient.h"

ChangeIpClient::ChangeIpClient(const ProviderTable& table)
    : DynDnsClient(PROVIDER_CHANGE_IP, table, table.checkIpServer()) {}

void ChangeIpClient::sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) {
    sendHostnameUpdate(channel, "/nic/update?", "&", "Quorlan", encodeBasicCredentials(arguments.user, arguments.password),
                       arguments);
}
