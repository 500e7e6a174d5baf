#pragma once

#include <cstdint>
#include <memory>

#include "protocol/util/LoopingThread.h"
#include "quvelcallback2/networkkit/socket/DatagramSocket.h"

class CallbackListener;
class SocketException;

// The event receiver: a thread that waits for event datagrams on one UDP port of every local IPv4
// address, from any sender, and hands each as a record to its listener. It never answers.
// open, reopen and setListener are called while the thread is not running.
class CallbackServer : public LoopingThread {
public:
    static constexpr int32_t kDatagramSize = 1024;

    CallbackServer();
    ~CallbackServer() override;

    // Borrowed; null drops what arrives.
    void setListener(CallbackListener* listener) { _listener = listener; }
    CallbackListener* getListener() const { return _listener; }

    // Makes a non-blocking socket bound to the port. A failure goes to the debug output and the listener;
    // the receiver then runs without events.
    void open(int32_t port);
    // Closes the socket, then opens it on the port.
    void reopen(int32_t port);
    // The port last opened.
    int32_t getPort() const { return _port; }
    DatagramSocket& getSocket() { return *_socket; }

protected:
    // One pass: at most one datagram, waited for at most a second.
    void runOnce() override;

private:
    void report(const SocketException& exception);

    CallbackListener* _listener = nullptr;
    int32_t _port = 0;
    std::unique_ptr<DatagramSocket> _socket;
};
