#pragma once

#include <cstddef>
#include <functional>

#include "basekit/FormatableBuffer.h"
#include "protocol/ddns/ProviderTable.h"

class SocketChannel;

// Connects to the server, runs the exchange on the connected channel and closes the channel. A name that
// does not resolve and any socket failure raise DdnsException code 1; a DdnsException of the exchange
// closes the channel and leaves as it is.
void runExchange(const ProviderEndpoint& server, const std::function<void(SocketChannel&)>& exchange);

// Sends every byte on the (blocking) channel; a failure throws SocketException.
void sendAll(SocketChannel& channel, const char* data, std::size_t length);

// Sends a request one fragment at a time: each is formatted into a 4096-byte buffer and sent at once.
class RequestWriter {
public:
    explicit RequestWriter(SocketChannel& channel) : _channel(channel) {}

    void send(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

private:
    SocketChannel& _channel;
    FormatableBuffer<4096> _fragment;
};
