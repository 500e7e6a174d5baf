#pragma once

#include <cstdint>

#include "basekit/socket/NetworkChannel.h"
#include "basekit/socket/SocketAddress.h"

class SocketChannel;

// A listening TCP channel (blocking).
class ServerSocketChannel : public NetworkChannel {
public:
    // Binds to every local address at the port (0: the system picks one), or to 127.0.0.1 only, and
    // listens.
    void bind(uint16_t port, int32_t backlog, bool loopbackOnly = false);
    // Accepts one connection into the channel; throws SocketException when not bound or on failure.
    void accept(SocketChannel& socketChannel);

    void setReuseAddress(bool on);
    bool getReuseAddress();
    void setSendBufferSize(int32_t size);

    bool isBound() const { return _bound; }
    const SocketAddress& getLocalAddress() const { return _localAddress; }

protected:
    SocketHandle createSocket() override;
    void onClosed() override;
    // The accepted socket, or -1.
    virtual SocketHandle implAccept(sockaddr_in& peer);

private:
    SocketAddress _localAddress;
    bool _bound = false;
};
