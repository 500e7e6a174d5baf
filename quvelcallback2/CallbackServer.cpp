#include "quvelcallback2/CallbackServer.h"

#include <algorithm>

#include "basekit/DebugOutput.h"
#include "basekit/socket/SocketAddress.h"
#include "basekit/socket/SocketException.h"
#include "quvelcallback2/CallbackDatagram.h"
#include "quvelcallback2/CallbackListener.h"

namespace {
// What fits a debug line of 255 characters beside "CALLBACK: " and the line end.
constexpr int32_t kLoggedTextLength = 244;
} // namespace

CallbackServer::CallbackServer()
    : LoopingThread(nullptr, 1, 2), _socket(std::make_unique<DatagramSocket>()) {}

CallbackServer::~CallbackServer() {
    stop();
    join();
    try {
        _socket->close();
    } catch (const SocketException& e) {
        debugPrintExceptionln(e);
    }
}

void CallbackServer::open(int32_t port) {
    _port = port;
    try {
        _socket->open();
        if (_socket->isBlocking()) {
            _socket->configureBlocking(false);
        }
        _socket->bind(static_cast<uint16_t>(port));
    } catch (const SocketException& e) {
        report(e);
    }
}

void CallbackServer::reopen(int32_t port) {
    try {
        _socket->close();
    } catch (const SocketException& e) {
        report(e);
    }
    open(port);
}

void CallbackServer::runOnce() {
    char buffer[kDatagramSize] = {};
    bool delivered = false;
    try {
        SocketAddress from;
        int32_t received = 0;
        if (_socket->receiveFrom(buffer, kDatagramSize, from, received)) {
            // One write, cut to the debug output's line with its line end kept.
            const int32_t length = static_cast<int32_t>(std::find(buffer, buffer + received, '\0') - buffer);
            debugPrint("CALLBACK: %.*s\n", std::min(length, kLoggedTextLength), buffer);
            const CallbackLog record =
                parseCallbackDatagram(buffer, received, from.getIpAddress() ? from.getIpAddress() : "");
            if (_listener) {
                _listener->callbackReceived(record);
            }
            delivered = true;
        }
    } catch (const SocketException& e) {
        report(e);
    }
    // A pass that read an event goes straight on to the next datagram: handing the processor away
    // between the datagrams of a burst lets the socket's queue overflow.
    if (!delivered) {
        Thread::yield();
    }
}

void CallbackServer::report(const SocketException& exception) {
    debugPrintExceptionln(exception);
    if (_listener) {
        _listener->socketExceptionOccurred(exception);
    }
}
