/*
 * Receives event datagrams on one thread and delivers them on another, so a slow listener does not
 * hold up the socket. runOnce reads a batch and enqueueBatch copies it into _queue, bounded by
 * _queueLimit; deliverLoop swaps the queue out, and deliver parses it and calls the listener.
 * _queueMutex guards _queue, _dropped and _receiving, and _queued signals changes in them. Socket
 * failures while opening, reopening or receiving go through report to the debug output and the
 * listener.
 */
#include "quvelcallback2/CallbackServer.h"

#include <algorithm>
#include <vector>

#include "basekit/DebugOutput.h"
#include "basekit/socket/SocketAddress.h"
#include "basekit/socket/SocketException.h"
#include "platform/sys/DebugSink.h"
#include "platform/sys/SocketError.h"
#include "quvelcallback2/CallbackDatagram.h"
#include "quvelcallback2/CallbackListener.h"

namespace {
// What fits a debug line of 255 characters beside "CALLBACK: " and the line end.
constexpr int32_t kLoggedTextLength = 244;
} // namespace

CallbackServer::CallbackServer(size_t queueLimit)
    : LoopingThread(nullptr, 1, 2), _socket(std::make_unique<DatagramSocket>()), _queueLimit(queueLimit) {}

CallbackServer::~CallbackServer() {
    // The receiving thread uses the socket, so it has to end before the socket is closed.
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
            // A pass that finds no datagram can then return at once instead of waiting for one.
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
        // A failed close is reported but does not keep the new port from being tried.
        report(e);
    }
    open(port);
}

uint64_t CallbackServer::droppedDatagrams() const {
    std::lock_guard<std::mutex> lock(_queueMutex);
    return _dropped;
}

// Waits on the same condition variable as the delivery thread; the result is false when the
// timeout passes before the total is reached.
bool CallbackServer::waitForDropped(uint64_t total, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_queueMutex);
    return _queued.wait_for(lock, timeout, [&] { return _dropped >= total; });
}

void CallbackServer::onStart() {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Set before the thread starts: deliverLoop would otherwise find an empty queue with
        // receiving over and return at once.
        _receiving = true;
    }
    _delivery = std::thread([this] { deliverLoop(); });
}

void CallbackServer::onStop() {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _receiving = false;
    }
    _queued.notify_one();
    // Returns once deliverLoop has delivered what was still queued.
    _delivery.join();
}

void CallbackServer::runOnce() {
    bool received = false;
    try {
        received = _socket->receiveMany(_batch);
    } catch (const SocketException& e) {
        report(e);
    }
    // A pass that read datagrams goes straight on to the next: handing the processor away during a burst
    // lets the socket's queue overflow.
    if (received) {
        enqueueBatch();
    } else {
        Thread::yield();
    }
}

void CallbackServer::enqueueBatch() {
    std::vector<Arrival> arrivals;
    arrivals.reserve(static_cast<size_t>(_batch.count()));
    for (int32_t i = 0; i < _batch.count(); ++i) {
        if (_batch.tooLarge(i)) {
            // Reported before the lock is taken, so the listener is not called with _queueMutex
            // held; such a datagram is not counted in _dropped.
            report(SocketException(EXCEPTION_SITE(SocketException), platform::sys::WSAEMSGSIZE, nullptr));
            continue;
        }
        const SocketAddress from = _batch.sender(i);
        arrivals.push_back({std::string(_batch.data(i), static_cast<size_t>(_batch.length(i))),
                            from.getIpAddress() ? from.getIpAddress() : ""});
    }
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // The delivery thread waits only on an empty queue or for a drop to tell.
        wake = _queue.empty();
        for (Arrival& arrival : arrivals) {
            // The newest arrivals are the ones dropped: with a limit of 100 and 98 queued, a batch
            // of 5 adds 2 and drops 3.
            if (_queue.size() >= _queueLimit) {
                ++_dropped;
                wake = true;
            } else {
                _queue.push_back(std::move(arrival));
            }
        }
    }
    if (wake) {
        _queued.notify_all();
    }
}

void CallbackServer::deliverLoop() {
    uint64_t droppedTold = 0;
    std::unique_lock<std::mutex> lock(_queueMutex);
    for (;;) {
        _queued.wait(lock, [&] { return !_queue.empty() || !_receiving || _dropped != droppedTold; });
        if (_queue.empty() && _dropped == droppedTold) {
            return; // the receiver ended and everything is delivered
        }
        std::deque<Arrival> batch;
        // Taking the whole queue and the drop count under one lock, then unlocking, lets the
        // receiver fill an empty queue while the listener runs.
        batch.swap(_queue);
        const uint64_t dropped = _dropped;
        lock.unlock();
        deliver(batch);
        if (dropped != droppedTold) {
            // The count is a running total, so several drops during one delivery are told in a
            // single call.
            droppedTold = dropped;
            debugPrint("CALLBACK: %llu events dropped, the receive queue was full\n",
                       static_cast<unsigned long long>(dropped));
            if (_listener) {
                _listener->datagramsDropped(dropped);
            }
        }
        lock.lock();
    }
}

void CallbackServer::deliver(const std::deque<Arrival>& arrivals) {
    std::vector<CallbackLog> records;
    records.reserve(arrivals.size());
    // The debug lines of the batch go out in one write, made only when the output reaches anything.
    const bool debugging = platform::sys::debugOutputOn();
    std::string lines;
    for (const Arrival& arrival : arrivals) {
        const char* text = arrival.bytes.data();
        const int32_t received = static_cast<int32_t>(arrival.bytes.size());
        if (debugging) {
            // Each line cut to the debug output's line with its line end kept.
            const int32_t length = static_cast<int32_t>(std::find(text, text + received, '\0') - text);
            lines.append("CALLBACK: ")
                .append(text, static_cast<size_t>(std::min(length, kLoggedTextLength)))
                .append("\n");
        }
        std::optional<CallbackLog> record = parseCallbackDatagram(text, received, arrival.fromIP);
        if (!record) {
            if (debugging) {
                lines.append("CALLBACK: not an event datagram, dropped\n");
            }
            continue;
        }
        records.push_back(std::move(*record));
    }
    if (!lines.empty()) {
        platform::sys::debugOutput(lines.c_str());
    }
    // Records go out together in arrival order; a batch with no valid event makes no call.
    if (_listener && !records.empty()) {
        _listener->callbacksReceived(records);
    }
}

// Runs on the thread that met the failure, so the listener can be called here while the delivery
// thread is in callbacksReceived.
void CallbackServer::report(const SocketException& exception) {
    debugPrintExceptionln(exception);
    if (_listener) {
        _listener->socketExceptionOccurred(exception);
    }
}
