/*
 * Passes the update to the shared sendHostnameUpdate with the request path and the account encoded
 * by encodeBasicCredentials.
 */
#include "protocol/ddns/SumacClient.h"

SumacClient::SumacClient(const ProviderTable& table)
    : DynDnsClient(PROVIDER_SUMAC, table, table.checkIpServer()) {}

void SumacClient::sendUpdateRequest(SocketChannel& channel, const UpdateArguments& arguments) {
    sendHostnameUpdate(channel, "/nic/update?", "", "Dizuvi Security",
                       encodeBasicCredentials(arguments.user, arguments.password), arguments);
}
