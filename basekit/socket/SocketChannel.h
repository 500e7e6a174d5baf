#pragma once

#include <cstdint>
#include <span>
#include <sys/uio.h>

#include "basekit/socket/NetworkChannel.h"
#include "basekit/socket/SocketAddress.h"

class ByteBuffer;

// A blocking TCP channel. Reads and writes answer -1 on failure and never throw; SocketApiWrapper::lastError
// tells a would-block condition from a failure. No time-outs are set.
class SocketChannel : public NetworkChannel {
public:
    // Pieces a gathered send takes at most.
    static constexpr int32_t MAX_GATHERED_PIECES = 1024;

    SocketChannel();

    // Connects to a resolved address, doubles the receive buffer and, when connected, records both
    // addresses. Answers whether the channel is connected (false while a non-blocking connect is under way).
    bool connect(const SocketAddress& address);
    // connect without the receive-buffer doubling.
    bool connectPlain(const SocketAddress& address);
    // connect to the address without throwing: false on any failure.
    virtual bool tryConnect(SocketHandle socket, const sockaddr_in& address);

    // One receive into the buffer's remaining space; the position advances by the count.
    // Answers the count, 0 when the peer closed, -1 on failure.
    int32_t read(ByteBuffer& buffer);
    // One send of the buffer's remaining bytes; the position advances by the count sent. -1 on failure.
    int32_t write(ByteBuffer& buffer);
    // One receive into a caller array: the count, 0 when the peer closed, -1 on failure.
    int32_t readRaw(void* array, int32_t size);
    // One gathered send of at most the first MAX_GATHERED_PIECES pieces: the bytes sent or -1.
    int32_t writeGathered(std::span<const iovec> pieces);

    // Adopts an accepted socket (closing the one held before) and records both addresses.
    void accepted(SocketHandle socket, const sockaddr_in& peer);

    // The stored address, asked of the socket while unresolved (left reset when the socket cannot tell).
    const SocketAddress& getLocalAddress();
    const SocketAddress& getRemoteAddress();

    // Shuts down the sending direction; throws SocketException on failure.
    virtual void shutdownOutput();
    bool isConnected() const { return _connected; }

protected:
    SocketHandle createSocket() override;
    void onClosed() override;

    // True when connected; throws SocketException on failure.
    virtual bool implConnect(SocketHandle socket, const sockaddr_in& address);
    virtual int32_t implRead(SocketHandle socket, void* array, int32_t size);
    virtual int32_t implWrite(SocketHandle socket, const void* array, int32_t length);

private:
    bool connectTo(const SocketAddress& address, bool doubleReceiveBuffer);
    void doubleReceiveBufferSize();
    void recordAddresses(const sockaddr_in& peer);

    SocketAddress _remote;
    SocketAddress _local;
    bool _connected = false;
};
