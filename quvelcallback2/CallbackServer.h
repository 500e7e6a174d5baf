#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "basekit/thread/LoopingThread.h"
#include "quvelcallback2/networkkit/socket/DatagramBatch.h"
#include "quvelcallback2/networkkit/socket/DatagramSocket.h"

class CallbackListener;
class SocketException;

// The event receiver: a thread that waits for event datagrams on one UDP port of every local IPv4
// address, from any sender, and takes each off the socket at once into a bounded queue; a delivery
// thread of its own turns them into records for its listener. It never answers. A datagram that finds
// the queue full is dropped and counted, and the listener is told the count.
// open, reopen and setListener are called while the thread is not running.
class CallbackServer : public LoopingThread {
public:
    static constexpr int32_t kDatagramSize = 1024;
    // Datagrams waiting for delivery at most: a burst of tens of thousands fits.
    static constexpr size_t kQueueLimit = 65536;
    // Datagrams taken off the socket in one read at most.
    static constexpr int32_t kBatchSize = 64;

    explicit CallbackServer(size_t queueLimit = kQueueLimit);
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
    // The datagrams dropped for a full queue since the server was made.
    uint64_t droppedDatagrams() const;
    // Waits until that count reaches total or the time is up; false when it is up.
    bool waitForDropped(uint64_t total, std::chrono::milliseconds timeout) const;

protected:
    // One pass: the datagrams that wait (one read), the first waited for at most a second, into the queue.
    void runOnce() override;
    // The delivery thread starts with the receiver and, once the receiver ends, delivers what is queued.
    void onStart() override;
    void onStop() override;

private:
    struct Arrival {
        std::string bytes;
        std::string fromIP;
    };
    void enqueueBatch();
    void deliverLoop();
    // Parses the batch and hands its records to the listener in one call.
    void deliver(const std::deque<Arrival>& arrivals);
    void report(const SocketException& exception);

    CallbackListener* _listener = nullptr;
    int32_t _port = 0;
    std::unique_ptr<DatagramSocket> _socket;
    DatagramBatch _batch{kBatchSize, kDatagramSize};
    const size_t _queueLimit;
    mutable std::mutex _queueMutex;
    mutable std::condition_variable _queued;
    std::deque<Arrival> _queue;
    bool _receiving = false;
    uint64_t _dropped = 0;
    std::thread _delivery;
};
