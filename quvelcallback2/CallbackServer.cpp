#include "quvelcallback2/CallbackServer.h"

#include <algorithm>
#include <string>

#include "basekit/DebugOutput.h"
#include "basekit/socket/SocketAddress.h"
#include "basekit/socket/SocketException.h"
#include "quvelcallback2/CallbackDatagram.h"
#include "quvelcallback2/CallbackListener.h"

CallbackServer::CallbackServer() : LoopingThread(nullptr, 1, 2), _socket(std::make_unique<DatagramSocket>()) {}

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
    try {
        SocketAddress from;
        int32_t received = 0;
        if (_socket->receiveFrom(buffer, kDatagramSize, from, received)) {
            const std::string text(buffer, std::find(buffer, buffer + received, '\0'));
            debugPrintln("CALLBACK: %s", text.c_str());
            const CallbackLog record = parseCallbackDatagram(buffer, received, from.getIpAddress() ? from.getIpAddress() : "");
            if (_listener) {
                _listener->callbackReceived(record);
            }
        }
    } catch (const SocketException& e) {
        report(e);
    }
    Thread::yield();
}

void CallbackServer::report(const SocketException& exception) {
    debugPrintExceptionln(exception);
    if (_listener) {
        _listener->socketExceptionOccurred(exception);
    }
}
