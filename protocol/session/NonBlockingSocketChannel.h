#pragma once

#include "basekit/socket/SocketChannel.h"

// A TCP channel whose socket does not block: connect answers false while the connection is under way.
class NonBlockingSocketChannel : public SocketChannel {
protected:
    SocketHandle createSocket() override;
    // True when connected at once, false while under way; any other error throws SocketException.
    bool implConnect(SocketHandle socket, const sockaddr_in& address) override;
};
