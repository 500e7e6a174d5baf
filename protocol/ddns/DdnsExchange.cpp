/*
 * Runs one conversation with a provider over a connection that lives only as long as the call. The
 * server name is resolved before the channel exists, then the caller's function sends and reads on
 * the connected channel. Socket failures leave as DdnsException, so callers see one type for them.
 */
#include "protocol/ddns/DdnsExchange.h"

#include <cstdarg>
#include <cstring>

#include "basekit/socket/SocketAddress.h"
#include "basekit/socket/SocketAddressException.h"
#include "basekit/socket/SocketChannel.h"
#include "basekit/socket/SocketException.h"
#include "protocol/ddns/DdnsException.h"

namespace {
// Used while another exception is being handled, so a failure to close must not replace that one.
void closeQuietly(SocketChannel& channel) {
    try {
        channel.close();
    } catch (const SocketException&) {
    }
}
} // namespace

void runExchange(const ProviderEndpoint& server, const std::function<void(SocketChannel&)>& exchange) {
    SocketAddress address;
    try {
        address.setAddress(server.host.c_str(), server.port);
    } catch (const SocketAddressException&) {
        THROW_DDNS(DdnsException::NETWORK_FAILURE);
    }
    SocketChannel channel;
    try {
        channel.open();
        if (channel.connect(address)) {
            exchange(channel);
        }
        channel.close();
    } catch (const SocketException&) {
        closeQuietly(channel);
        THROW_DDNS(DdnsException::NETWORK_FAILURE);
    } catch (const DdnsException&) {
        closeQuietly(channel);
        throw;
    }
}

void sendAll(SocketChannel& channel, const char* data, std::size_t length) {
    while (length > 0) {
        // A send may take fewer bytes than offered: of 100 bytes, 60 taken leave 40 for the next
        // pass.
        const int32_t sent = SocketApiWrapper::send(channel.getSocket(), data, static_cast<int32_t>(length));
        data += sent;
        length -= static_cast<std::size_t>(sent);
    }
}

void RequestWriter::send(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    _fragment.vformat(fmt, args);
    va_end(args);
    sendAll(_channel, _fragment.getString(), std::strlen(_fragment.getString()));
}
